// An exclusive advisory lock on a folder, so that two programs sharing one
// data folder never interleave their read-modify-write of the same files.
#ifndef BESEDKA_PLATFORM_FOLDER_LOCK_H_
#define BESEDKA_PLATFORM_FOLDER_LOCK_H_

#include <string>
#include <utility>

namespace besedka {

// Re-entrant within one object: nested Lock calls need as many Unlock calls.
// Blocks until the lock is free. Lock reports false when the lock cannot be
// taken (a folder that cannot be opened, a file system without locks); the
// caller must then change nothing there.
class FolderLock {
 public:
  // `folder` is a UTF-8 file-system path. `on_take`, when given, runs each
  // time the outermost Lock has taken the lock, before anybody reads the
  // folder (the store finishes an interrupted switch there).
  explicit FolderLock(std::string folder, bool (*on_take)(const std::string& folder) = nullptr)
      : folder_(std::move(folder)), on_take_(on_take) {}
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Lock();
  // True while the outermost Lock took the lock.
  bool locked() const { return fd_ >= 0; }
  void Unlock();
  bool held() const { return depth_ > 0; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  bool (*on_take_)(const std::string& folder);
  int fd_ = -1;
  int depth_ = 0;
};

// Makes every later Lock fail as on a file system without locks (or stop
// failing). For tests only; not thread-safe.
void InjectLockFailureForTesting(bool fail);

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_FOLDER_LOCK_H_
