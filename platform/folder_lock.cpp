/*
 * Takes an exclusive flock on a descriptor of the folder itself, polling instead of blocking so
 * that a stop request or a time limit can end the wait. The wait settings and the last outcome are
 * shared by every FolderLock of the process. Each object counts nested calls: only the outermost
 * Lock asks the kernel, and only the Unlock that matches it releases.
 */
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace besedka {
namespace {

bool injected_failure = false;
LockWait lock_wait;
LockWaitEnd last_end = LockWaitEnd::kTaken;

// The name a process gave itself (at most 15 bytes), control bytes as "?".
std::string ProgramName(const std::string& pid) {
  std::ifstream comm("/proc/" + pid + "/comm");
  std::string name;
  std::getline(comm, name);
  if (name.size() > 64) name.resize(64);
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return name;
}

void Pause() {
  // A signal ends the pause early: its stop request is seen at once.
  const timespec pause = {0, 20 * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

}  // namespace

void SetLockWait(LockWait wait) { lock_wait = std::move(wait); }

LockWaitEnd LastLockWaitEnd() { return last_end; }

std::string LockHolder(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return "";
  char id[64];
  // Builds the key in the form /proc/locks uses, device numbers in hex and the inode in decimal:
  // device 8:1 with inode 1234 gives "08:01:1234".
  std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  // Lines such as "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF"; those of
  // waiters carry "->".
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, file;
    if (!(fields >> number >> kind >> mode >> access >> pid >> file)) continue;
    // In a waiter's line "->" lands in `kind` and shifts the rest, so this test drops it and only
    // a holder matches.
    if (kind != "FLOCK" || file != id) continue;
    if (pid.find_first_not_of("0123456789") != pid.npos) continue;
    const std::string name = ProgramName(pid);
    return "PID " + pid + (name.empty() ? "" : " (" + name + ")");
  }
  return "";
}

void InjectLockFailureForTesting(bool fail) { injected_failure = fail; }

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);  // closing drops the lock
}

bool FolderLock::Lock() {
  if (depth_ > 0) {
    ++depth_;
    // A nested call repeats the outermost result without trying again.
    return fd_ >= 0;
  }
  fd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Counted even when the lock is not taken, so a failed Lock needs its Unlock too; until then
  // further calls keep returning false.
  depth_ = 1;
  if (fd_ < 0) return false;
  const auto fail = [this](LockWaitEnd end) {
    last_end = end;
    close(fd_);
    fd_ = -1;
    return false;
  };
  if (injected_failure) return fail(LockWaitEnd::kFailed);
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return fail(LockWaitEnd::kFailed);
    if (lock_wait.stop && lock_wait.stop()) return fail(LockWaitEnd::kStopped);
    const long long waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
    // Tested before the limit, so with limit_ms at 1000 the holder is still reported before the
    // wait gives up. A limit of 0 allows a single try.
    if (!told && waited >= 1000) {
      told = true;
      if (lock_wait.still_waiting) lock_wait.still_waiting(LockHolder(fd_));
    }
    if (lock_wait.limit_ms >= 0 && waited >= lock_wait.limit_ms) {
      return fail(LockWaitEnd::kTimedOut);
    }
    Pause();
  }
  last_end = LockWaitEnd::kTaken;
  if (on_take_ != nullptr) on_take_(folder_);
  return true;
}

void FolderLock::Unlock() {
  if (depth_ == 0) return;
  if (--depth_ > 0) return;
  // After a failed Lock fd_ is -1, and only the count had to be undone.
  if (fd_ >= 0) {
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
  }
}

}  // namespace besedka
