// A working folder with a Base/ of data files in a temporary place, for the
// end-to-end reliability tests. Deleted with everything in it at the end.
#ifndef BESEDKA_RELIABILITY_DATA_FOLDER_H_
#define BESEDKA_RELIABILITY_DATA_FOLDER_H_

#include <map>
#include <string>
#include <vector>

#include "engine/data_files.h"

namespace besedka {

class DataFolder {
 public:
  // Creates an empty folder under /tmp with an empty Base/ in it.
  DataFolder();
  ~DataFolder();
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  const std::string& path() const { return path_; }
  // `name` relative to the folder, as "Base/Words.Dat".
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

  // Fills Base/ with small files in Windows-1251 plain text, as a user's
  // first copy of the data looks: a knowledge base of a header and
  // `question_rows` rows "СТРОКА 00017.^Ответ 17.;", a statement pool whose
  // rows are those questions in sentence case ("Строка 00017.", every
  // seventh one), so that a reply drawn from it makes the next phrase an
  // answer to that row, a short question pool, one-row reply and remark
  // files and an empty log.
  void Fill(int question_rows);

  void Write(const std::string& name, const std::string& bytes) const;
  // The bytes of a file; "" when it cannot be read.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Every file of Base/, name -> bytes (temporary files of a save included).
  std::map<std::string, std::string> Snapshot() const;
  // Lets every user read and write everything (for a child that runs as
  // another user), except what a test restricts afterwards.
  void OpenToEveryone() const;

 private:
  std::string path_;
};

// UTF-8 -> Windows-1251, for test data written in Russian.
std::string W(const std::string& utf8);

}  // namespace besedka

#endif  // BESEDKA_RELIABILITY_DATA_FOLDER_H_
