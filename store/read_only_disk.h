// A disk that reads another and writes nothing to it: what it is given to
// save it keeps in memory, and gives back when the file is loaded again. A
// session on it learns as usual while it lasts, and leaves every file as it
// found it (besedka-cli --no-learn).
#ifndef BESEDKA_STORE_READ_ONLY_DISK_H_
#define BESEDKA_STORE_READ_ONLY_DISK_H_

#include <map>
#include <string>

#include "store/disk.h"

namespace besedka {

class ReadOnlyDisk : public Disk {
 public:
  // `files` must outlive this disk.
  explicit ReadOnlyDisk(Disk* files) : files_(files) {}

  void Load(const std::string& path, LineList* lines) override;
  void SaveRtf(const std::string& path, const LineList& lines) override;
  void SaveText(const std::string& path, const LineList& lines) override;
  void LoadText(const std::string& path, size_t max_bytes, std::string* text) override;
  bool SameFile(const std::string& a, const std::string& b) override {
    return files_->SameFile(a, b);
  }
  // The base disk's row files, preloads and saves together all come down
  // to Load and SaveRtf here. No lock is taken: it would sweep the folder of
  // what cut-off saves left, and nothing here is written.

 private:
  // The copy saved for `path`, or null. Paths are matched as the program
  // names files: letter case and separators do not count.
  const LineList* Saved(const std::string& path) const;
  static std::string Key(const std::string& path);

  Disk* files_;
  std::map<std::string, LineList> saved_;  // by Key
};

}  // namespace besedka

#endif  // BESEDKA_STORE_READ_ONLY_DISK_H_
