// A working folder with a Base/ for data files in a temporary place, for
// tests that run on the real file system. Deleted with everything in it at
// the end.
#ifndef BESEDKA_TESTING_TEMP_DATA_FOLDER_H_
#define BESEDKA_TESTING_TEMP_DATA_FOLDER_H_

#include <map>
#include <string>

namespace besedka {

class TempDataFolder {
 public:
  // Creates an empty folder under /tmp with an empty Base/ in it. Aborts the
  // test program when it cannot.
  TempDataFolder();
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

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
  // Replaces Base/ with a copy of the folder `from` (file-system path), such
  // as the starter data.
  void CopyBase(const std::string& from) const;

  // Writes `bytes` to `name` (relative to the folder) as they are.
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

// The bytes of the file at `path` (file-system path); "" when it cannot be
// read.
std::string ReadBytes(const std::string& path);

}  // namespace besedka

#endif  // BESEDKA_TESTING_TEMP_DATA_FOLDER_H_
