#include "platform/real_disk.h"

#include <sys/stat.h>

#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/line_list_file.h"
#include "platform/path.h"
#include "platform/rtf.h"

namespace besedka {

RealDisk::RealDisk(std::string working_dir) : working_dir_(std::move(working_dir)) {}

void RealDisk::Load(const std::string& path, LineList* lines) {
  if (!ReadWholeFile(ResolvePath(path, working_dir_), &buffer_)) throw FileError::CannotOpen(path);
  if (!DecodeLineList(buffer_, &lines->lines())) throw FileError::FailedToLoadStream();
}

void RealDisk::SaveRtf(const std::string& path, const LineList& lines) {
  WriteRtf(lines.lines(), &buffer_);
  Save(path, buffer_);
}

void RealDisk::SaveText(const std::string& path, const LineList& lines) {
  EncodePlainText(lines.lines(), &buffer_);
  Save(path, buffer_);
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

void RealDisk::Save(const std::string& path, const std::string& data) {
  if (!WriteFileAtomically(ResolvePath(path, working_dir_), data)) {
    throw FileError::CannotCreate(path);
  }
}

}  // namespace besedka
