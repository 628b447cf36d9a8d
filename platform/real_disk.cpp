#include "platform/real_disk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/line_list_file.h"
#include "platform/path.h"
#include "platform/rtf.h"

namespace besedka {
namespace {

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// Whether loading the RTF of `rows` gives them back exactly: a row holding a
// line break or NUL comes back otherwise.
bool RoundTrips(const std::vector<std::string>& rows) {
  return std::none_of(rows.begin(), rows.end(), [](const std::string& row) {
    return std::any_of(row.begin(), row.end(),
                       [](char c) { return c == '\0' || c == '\r' || c == '\n'; });
  });
}

}  // namespace

RealDisk::RealDisk(std::string working_dir) : working_dir_(std::move(working_dir)) {}

void RealDisk::Load(const std::string& path, LineList* lines) {
  const std::string file = ResolvePath(path, working_dir_);
  struct stat st;
  if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && cache_.Fill(file, st, lines)) return;

  const timespec seen_at = Now();
  ++files_read_;
  if (!ReadWholeFile(file, &buffer_, &st)) {
    cache_.Forget(file);
    throw FileError::CannotOpen(path);
  }
  // Checked before the list is touched: on failure it keeps its rows.
  if (!IsRtf(buffer_) && std::memchr(buffer_.data(), '\0', buffer_.size()) != nullptr) {
    cache_.Forget(file);
    throw FileError::FailedToLoadStream();
  }
  cache_.Release(lines);
  DecodeLineList(buffer_, &lines->lines());
  cache_.Remember(file, st, seen_at, *lines);
}

void RealDisk::SaveRtf(const std::string& path, const LineList& lines) {
  WriteRtf(lines.lines(), &buffer_);
  Save(path, ResolvePath(path, working_dir_), lines, RoundTrips(lines.lines()));
}

void RealDisk::SaveText(const std::string& path, const LineList& lines) {
  // Not remembered: plain text may load back otherwise (a text that reads
  // as UTF-8 is decoded).
  EncodePlainText(lines.lines(), &buffer_);
  Save(path, ResolvePath(path, working_dir_), lines, false);
}

void RealDisk::LockData() {
  if (!lock_ || !lock_->held()) {
    std::string folder = ResolvePath("Base", working_dir_);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) folder = working_dir_;
    lock_ = std::make_unique<FolderLock>(std::move(folder));
  }
  lock_->Lock();
}

void RealDisk::UnlockData() {
  if (lock_) lock_->Unlock();
}

void RealDisk::Save(const std::string& path, const std::string& file, const LineList& lines,
                    bool remember) {
  struct stat written;
  if (!WriteFileAtomically(file, buffer_, &written)) throw FileError::CannotCreate(path);
  // Remembered only when the file there now is the one just written: same
  // inode, size and modification time (the rename changed its change time).
  const timespec seen_at = Now();
  struct stat now;
  if (remember && stat(file.c_str(), &now) == 0 && now.st_dev == written.st_dev &&
      now.st_ino == written.st_ino && now.st_size == written.st_size &&
      now.st_mtim.tv_sec == written.st_mtim.tv_sec &&
      now.st_mtim.tv_nsec == written.st_mtim.tv_nsec) {
    cache_.Remember(file, now, seen_at, lines);
  } else {
    cache_.Forget(file);
  }
}

}  // namespace besedka
