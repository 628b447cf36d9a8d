// An exclusive advisory lock on a folder, so that two programs sharing one
// data folder never interleave their read-modify-write of the same files.
#ifndef BESEDKA_PLATFORM_FOLDER_LOCK_H_
#define BESEDKA_PLATFORM_FOLDER_LOCK_H_

#include <string>

namespace besedka {

// Re-entrant within one object: nested Lock calls need as many Unlock calls.
// Blocks until the lock is free. Lock reports false when the lock cannot be
// taken (a folder that cannot be opened, a file system without locks); the
// caller must then change nothing there.
class FolderLock {
 public:
  // `folder` is a UTF-8 file-system path.
  explicit FolderLock(std::string folder) : folder_(std::move(folder)) {}
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // The outermost Lock, once it holds the lock, finishes a set of files
  // whose switch was cut off there (FinishInterruptedSwitch).
  bool Lock();
  // True while the outermost Lock took the lock.
  bool locked() const { return fd_ >= 0; }
  void Unlock();
  bool held() const { return depth_ > 0; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  int fd_ = -1;
  int depth_ = 0;
};

// Makes every later Lock fail as on a file system without locks (or stop
// failing). For tests only; not thread-safe.
void InjectLockFailureForTesting(bool fail);

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_FOLDER_LOCK_H_
