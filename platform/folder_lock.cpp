#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace besedka {
namespace {

bool injected_failure = false;

}  // namespace

void InjectLockFailureForTesting(bool fail) { injected_failure = fail; }

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);  // closing drops the lock
}

bool FolderLock::Lock() {
  if (depth_ > 0) {
    ++depth_;
    return fd_ >= 0;
  }
  fd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  depth_ = 1;
  if (fd_ < 0) return false;
  if (injected_failure) errno = ENOLCK;
  while (injected_failure || flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd_);
      fd_ = -1;
      return false;
    }
  }
  if (on_take_ != nullptr) on_take_(folder_);
  return true;
}

void FolderLock::Unlock() {
  if (depth_ == 0) return;
  if (--depth_ > 0) return;
  if (fd_ >= 0) {
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
  }
}

}  // namespace besedka
