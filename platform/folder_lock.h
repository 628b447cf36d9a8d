// An exclusive advisory lock on a folder, so that two programs sharing one
// data folder never interleave their read-modify-write of the same files.
#ifndef BESEDKA_PLATFORM_FOLDER_LOCK_H_
#define BESEDKA_PLATFORM_FOLDER_LOCK_H_

#include <functional>
#include <string>
#include <utility>

namespace besedka {

// Re-entrant within one object: nested Lock calls need as many Unlock calls.
// Waits while another process holds the lock, as SetLockWait says: by
// default until the lock is free. Lock reports false when the lock cannot be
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

// How every Lock of this process waits while another process holds the
// lock: it tries again every few milliseconds, so that a stop request or a
// time limit ends the wait even when the holder never lets go (a stopped
// program, Ctrl+Z). A Lock that gives up fails as on a file system without
// locks, and the caller changes nothing.
struct LockWait {
  // Called once, after a second of waiting, with who holds the lock, e.g.
  // "PID 4242 (besedka-data)", or "" when that cannot be told. Printable
  // ASCII and UTF-8 only: control bytes come as "?".
  std::function<void(const std::string& holder)> still_waiting = nullptr;
  // Asked between tries (a signal cuts the pause short): true gives up.
  std::function<bool()> stop = nullptr;
  // Gives up after this many milliseconds; negative: never.
  long long limit_ms = -1;
};
void SetLockWait(LockWait wait);

// How the last Lock that had to try ended.
enum class LockWaitEnd { kTaken, kStopped, kTimedOut, kFailed };
LockWaitEnd LastLockWaitEnd();

// Who holds the lock of the folder open as `fd`, as LockWait tells it: read
// from the kernel's table of locks, never from a file anybody could write.
std::string LockHolder(int fd);

// Makes every later Lock fail as on a file system without locks (or stop
// failing). For tests only; not thread-safe.
void InjectLockFailureForTesting(bool fail);

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_FOLDER_LOCK_H_
