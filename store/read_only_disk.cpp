/*
 * Keeps a map of saved copies in front of another disk: both saves write only to the map, and both
 * loads look there first.
 */
#include "store/read_only_disk.h"

namespace besedka {

std::string ReadOnlyDisk::Key(const std::string& path) {
  std::string key = path;
  for (char& c : key) {
    if (c == '/') c = '\\';
    // Only ASCII letters are folded: "base/w1.dat" becomes "BASE\W1.DAT", while bytes outside a to
    // z stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

const LineList* ReadOnlyDisk::Saved(const std::string& path) const {
  const auto found = saved_.find(Key(path));
  return found != saved_.end() ? &found->second : nullptr;
}

void ReadOnlyDisk::Load(const std::string& path, LineList* lines) {
  if (const LineList* saved = Saved(path)) {
    *lines = *saved;
  } else {
    // The path goes on as the caller spelt it, not as its key, so errors name it that way.
    files_->Load(path, lines);
  }
}

void ReadOnlyDisk::SaveRtf(const std::string& path, const LineList& lines) {
  saved_[Key(path)] = lines;
}

void ReadOnlyDisk::SaveText(const std::string& path, const LineList& lines) {
  saved_[Key(path)] = lines;
}

void ReadOnlyDisk::LoadText(const std::string& path, size_t max_bytes, std::string* text) {
  if (Saved(path) != nullptr) {
    Disk::LoadText(path, max_bytes, text);  // through Load, from the copy
  } else {
    files_->LoadText(path, max_bytes, text);
  }
}

}  // namespace besedka
