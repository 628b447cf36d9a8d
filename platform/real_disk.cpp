#include "platform/real_disk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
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

// Saves are written a part at a time, each part made just before it is
// written, while it is still in the processor's cache.
constexpr size_t kPartBytes = 512 << 10;

// Loads keep a buffer this large for the next; a larger one is given back.
constexpr size_t kKeptBufferBytes = 1 << 20;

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
  // The rows are what is kept of a file; its bytes are not needed again.
  if (buffer_.capacity() > kKeptBufferBytes) std::string().swap(buffer_);
}

void RealDisk::LoadText(const std::string& path, size_t max_bytes, std::string* text) {
  const std::string file = ResolvePath(path, working_dir_);
  struct stat st;
  // Refused before reading: a huge file must not fill the memory first.
  if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) > max_bytes) {
    throw FileError::TooLarge(path);
  }
  ++files_read_;
  std::string bytes;
  if (!ReadWholeFile(file, &bytes)) throw FileError::CannotOpen(path);
  if (bytes.size() > max_bytes) throw FileError::TooLarge(path);  // it grew meanwhile
  std::vector<std::string> rows;
  if (!DecodeLineList(bytes, &rows)) throw FileError::FailedToLoadStream();
  const bool final_break = IsRtf(bytes)
                               ? !rows.empty()
                               : !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
  std::string joined;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) joined += "\r\n";
    joined += rows[i];
  }
  if (final_break && !rows.empty()) joined += "\r\n";
  *text = std::move(joined);
}

void RealDisk::SaveRtf(const std::string& path, const LineList& lines) {
  RtfEncoder encoder(lines.lines());
  const std::string file = ResolvePath(path, working_dir_);
  struct stat written;
  if (!WriteFileAtomicallyInParts(
          file,
          [&]() -> std::string_view {
            encoder.Next(kPartBytes, &buffer_);
            return buffer_;
          },
          &written)) {
    throw FileError::CannotCreate(path);
  }
  Saved(file, written, lines, encoder.exact());
}

void RealDisk::SaveText(const std::string& path, const LineList& lines) {
  EncodePlainText(lines.lines(), &buffer_);
  const std::string file = ResolvePath(path, working_dir_);
  struct stat written;
  if (!WriteFileAtomically(file, buffer_, &written)) throw FileError::CannotCreate(path);
  // Not remembered: plain text may load back otherwise (a text that reads
  // as UTF-8 is decoded).
  Saved(file, written, lines, false);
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

void RealDisk::Saved(const std::string& file, const struct stat& written, const LineList& lines,
                     bool remember) {
  if (buffer_.capacity() > kKeptBufferBytes) std::string().swap(buffer_);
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
