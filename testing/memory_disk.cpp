/*
 * Keeps files as rows in a map, so that a test can read back what was saved and choose which loads
 * and saves fail. Both kinds of save share one routine, which logs the attempt, checks the
 * injected failures and only then touches the stored file. Every lookup folds its path first,
 * while the log keeps paths as given.
 */
#include "testing/memory_disk.h"

#include "platform/file_error.h"

namespace besedka {

// Folds ASCII and Windows-1251 capitals, whose small letters lie 0x20 higher, except for the pair
// 0xA8 and 0xB8: "Base\Words.Dat" becomes "base/words.dat".
std::string MemoryDisk::Key(const std::string& path) {
  std::string key = path;
  for (char& c : key) {
    auto b = static_cast<unsigned char>(c);
    if (c == '\\') c = '/';
    if (b >= 'A' && b <= 'Z') c = static_cast<char>(b + 0x20);
    if (b >= 0xC0 && b <= 0xDF) c = static_cast<char>(b + 0x20);
    if (b == 0xA8) c = static_cast<char>(0xB8);
  }
  return key;
}

void MemoryDisk::Load(const std::string& path, LineList* lines) {
  log_.push_back("load " + path);
  auto it = files_.find(Key(path));
  if (it == files_.end()) throw FileError::CannotOpen(path);
  if (it->second.unreadable) throw FileError::FailedToLoadStream(path);
  *lines = it->second.lines;
}

void MemoryDisk::SaveRtf(const std::string& path, const LineList& lines) {
  Save(path, lines, true);
}

void MemoryDisk::SaveText(const std::string& path, const LineList& lines) {
  Save(path, lines, false);
}

void MemoryDisk::Save(const std::string& path, const LineList& lines, bool rtf) {
  log_.push_back("save " + path);
  if (failing_saves_.count(Key(path)) != 0) throw FileError::CannotCreate(path);
  if (const auto row = failing_rows_.find(Key(path)); row != failing_rows_.end()) {
    for (size_t i = 0; i < lines.Count(); ++i) {
      if (lines[i] == row->second) throw FileError::CannotCreate(path);
    }
  }
  // Comes after the failure checks because operator[] creates a missing entry: a failed save must
  // not leave an empty file behind.
  File& file = files_[Key(path)];
  file.lines = lines;
  file.rtf = rtf;
  file.unreadable = false;
}

void MemoryDisk::Put(const std::string& path, LineList lines) {
  files_[Key(path)] = File{std::move(lines), false, false};
}

bool MemoryDisk::Exists(const std::string& path) const { return files_.count(Key(path)) != 0; }

LineList MemoryDisk::Get(const std::string& path) const {
  auto it = files_.find(Key(path));
  return it == files_.end() ? LineList() : it->second.lines;
}

bool MemoryDisk::SavedAsRtf(const std::string& path) const {
  auto it = files_.find(Key(path));
  return it != files_.end() && it->second.rtf;
}

void MemoryDisk::Remove(const std::string& path) { files_.erase(Key(path)); }

// Creates the entry when the path is new, so Load then reports a bad stream, not a missing file; a
// successful save or Put clears the mark.
void MemoryDisk::MakeUnreadable(const std::string& path) { files_[Key(path)].unreadable = true; }

void MemoryDisk::FailSaves(const std::string& path, bool fail) {
  if (fail) {
    failing_saves_.insert(Key(path));
  } else {
    failing_saves_.erase(Key(path));
  }
}

void MemoryDisk::FailSavesWithRow(const std::string& path, const std::string& row) {
  failing_rows_[Key(path)] = row;
}

}  // namespace besedka
