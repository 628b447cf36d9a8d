// A Disk held in memory, for tests: files are kept as rows, keyed by their
// path with letter case and separators folded, and failures can be injected.
#ifndef BESEDKA_TESTING_MEMORY_DISK_H_
#define BESEDKA_TESTING_MEMORY_DISK_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "store/disk.h"

namespace besedka {

class MemoryDisk : public Disk {
 public:
  void Load(const std::string& path, LineList* lines) override;
  void SaveRtf(const std::string& path, const LineList& lines) override;
  void SaveText(const std::string& path, const LineList& lines) override;
  bool SameFile(const std::string& a, const std::string& b) override { return Key(a) == Key(b); }

  // Test helpers. Paths are program paths, matched as the real disk does.
  void Put(const std::string& path, LineList lines);
  bool Exists(const std::string& path) const;
  // The rows of a file; empty when it does not exist.
  LineList Get(const std::string& path) const;
  // True when the file was last saved as RTF (false: plain text or put).
  bool SavedAsRtf(const std::string& path) const;
  void Remove(const std::string& path);
  // Loads of `path` fail with "Failed to Load Stream" (a file that is neither RTF nor text).
  void MakeUnreadable(const std::string& path);
  // Saves to `path` fail with "Cannot create file"; the file keeps its rows.
  void FailSaves(const std::string& path, bool fail = true);
  // Saves to `path` of rows that hold `row` fail so: as a full disk fails
  // one version of a file and takes another.
  void FailSavesWithRow(const std::string& path, const std::string& row);

  // Every load and save in order, as "load PATH" / "save PATH" with the path
  // as the program gave it: what a test checks the file-effect order with.
  std::vector<std::string>& log() { return log_; }

 private:
  struct File {
    LineList lines;
    bool rtf = false;
    bool unreadable = false;
  };
  static std::string Key(const std::string& path);
  void Save(const std::string& path, const LineList& lines, bool rtf);

  std::map<std::string, File> files_;
  std::set<std::string> failing_saves_;
  std::map<std::string, std::string> failing_rows_;  // by key
  std::vector<std::string> log_;
};

}  // namespace besedka

#endif  // BESEDKA_TESTING_MEMORY_DISK_H_
