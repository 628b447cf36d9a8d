#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/file_ops.h"
#include "platform/huge_pages.h"

namespace besedka {

namespace {

WriteStep injected_failure = WriteStep::kNone;

// True when a test asked `step` to fail; errno is then as a full disk leaves it.
bool Injected(WriteStep step) {
  if (injected_failure != step) return false;
  errno = ENOSPC;
  return true;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n =
        Injected(WriteStep::kWrite) ? -1 : CurrentFileOps().Write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempSuffixLength = 6;  // the XXXXXX that mkstemp fills in

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* out, struct stat* opened) {
  FileReader file;
  if (!file.Open(path, opened)) return false;
  out->clear();
  return file.ReadRest(out);
}

FileReader::~FileReader() {
  if (fd_ >= 0) close(fd_);
}

bool FileReader::Open(const std::string& path, struct stat* opened) {
  // Not blocking: a named pipe in a file's place must fail below, not wait
  // for a writer. Reads of a regular file are the same either way.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  read_ = 0;
  if (opened != nullptr) *opened = st;
  return true;
}

ssize_t FileReader::Read(char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd_, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  read_ += done;
  return static_cast<ssize_t>(done);
}

bool FileReader::ReadRest(std::string* out) {
  // One byte more than the file holds, so that its end is seen without
  // growing the buffer; and room to spare, so that a buffer reused for the
  // same file, a row longer next time, is not allocated again.
  size_t done = out->size();
  const size_t size = done + static_cast<size_t>(size_ > read_ ? size_ - read_ : 0);
  if (out->capacity() < size + 1) {
    out->reserve(size + size / 8 + 65536);
    AdviseHugePages(out->data(), out->capacity());
  }
  out->resize(size + 1);
  while (true) {
    if (done == out->size()) out->resize(out->size() + 65536);  // the file may have grown
    const ssize_t n = Read(out->data() + done, out->size() - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
    if (done < out->size()) break;  // a read stops short only at the file's end
  }
  out->resize(done);
  return true;
}

namespace {

// Copies `length` bytes of `from` at `offset` to the end of `to`.
bool CopyRange(int from, uint64_t offset, uint64_t length, int to) {
  if (Injected(WriteStep::kWrite)) return false;
  auto off = static_cast<off_t>(offset);
  while (length > 0) {
    const ssize_t n = CurrentFileOps().CopyRange(from, &off, to, length);
    if (n > 0) {
      length -= static_cast<uint64_t>(n);
      continue;
    }
    if (n == 0) return false;  // the file is shorter than it was
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    // Not between these files: through a buffer.
    std::string buffer(std::min<uint64_t>(length, 1 << 20), '\0');
    while (length > 0) {
      const ssize_t got =
          pread(from, buffer.data(), std::min<uint64_t>(length, buffer.size()), off);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      if (!WriteAll(to, std::string_view(buffer.data(), static_cast<size_t>(got)))) return false;
      off += got;
      length -= static_cast<uint64_t>(got);
    }
  }
  return true;
}

}  // namespace

namespace {

// The parts of a write whose data is all at hand: that one part.
std::function<bool(FilePart*)> OnePart(std::string_view data) {
  return [data, given = false](FilePart* part) mutable {
    if (given) return false;
    given = true;
    part->bytes = data;
    return true;
  };
}

}  // namespace

WriteResult WriteFileAtomically(const std::string& path, std::string_view data,
                                struct stat* written) {
  return WriteFileAtomicallyInParts(path, OnePart(data), written);
}

WriteResult WritePrivateFileAtomically(const std::string& path, std::string_view data) {
  return WriteFileAtomicallyInParts(path, OnePart(data), nullptr, 0600);
}

bool WriteTemp(const std::string& path, const std::function<bool(FilePart*)>& next_part,
               WrittenTemp* made, int mode) {
  // Write through a link to the file it names, so the link stays a link.
  std::string target = path;
  struct stat st;
  bool existed = false;
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      if (!ResolveOwnLink(path, &target)) return false;
      if (stat(target.c_str(), &st) != 0) return false;
    }
    // A folder, or a file its owner made read-only, is not replaced.
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        access(target.c_str(), W_OK) != 0) {
      return false;
    }
    existed = true;
  }
  std::string temp = target + std::string(kTempMark) + std::string(kTempSuffixLength, 'X');
  FileOps& ops = CurrentFileOps();
  const int fd = Injected(WriteStep::kOpen) ? -1 : ops.CreateTemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  FilePart part;
  while (ok && next_part(&part)) {
    if (part.fail) {
      ok = false;
    } else if (part.from >= 0) {
      ok = CopyRange(part.from, part.offset, part.length, fd);
    } else {
      ok = WriteAll(fd, part.bytes);
    }
    part = FilePart();
  }
  const mode_t kept_mode = existed ? (st.st_mode & 07777) : 0644;
  if (ok) ok = fchmod(fd, mode >= 0 ? static_cast<mode_t>(mode) : kept_mode) == 0;
  // Root saving in another user's folder must not leave root's file there.
  if (ok && existed && geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0)) {
    ok = fchown(fd, st.st_uid, st.st_gid) == 0;
  }
  if (!ok) {
    ops.Close(fd);
    ops.Unlink(temp.c_str());
    return false;
  }
  made->fd = fd;
  made->temp = std::move(temp);
  made->target = std::move(target);
  return true;
}

void StartFlush(const WrittenTemp& written) {
  sync_file_range(written.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool FlushTemp(WrittenTemp* written, DurableTemp* made, struct stat* status) {
  FileOps& ops = CurrentFileOps();
  bool ok = !Injected(WriteStep::kFlush) && ops.Sync(written->fd) == 0;
  if (ok && status != nullptr) ok = fstat(written->fd, status) == 0;
  if (ops.Close(written->fd) != 0) ok = false;
  written->fd = -1;
  if (!ok) {
    ops.Unlink(written->temp.c_str());
    return false;
  }
  made->temp = std::move(written->temp);
  made->target = std::move(written->target);
  return true;
}

void DiscardTemp(WrittenTemp* written) {
  if (written->fd < 0) return;
  CurrentFileOps().Close(written->fd);
  written->fd = -1;
  CurrentFileOps().Unlink(written->temp.c_str());
}

bool WriteDurableTemp(const std::string& path, const std::function<bool(FilePart*)>& next_part,
                      DurableTemp* made, struct stat* written, int mode) {
  WrittenTemp temp;
  return WriteTemp(path, next_part, &temp, mode) && FlushTemp(&temp, made, written);
}

WriteResult PutInPlace(const DurableTemp& made) {
  if (Injected(WriteStep::kRename) ||
      CurrentFileOps().Rename(made.temp.c_str(), made.target.c_str()) != 0) {
    CurrentFileOps().Unlink(made.temp.c_str());
    return WriteResult::kFailed;
  }
  // Make the rename itself durable; until then a power cut may undo it.
  if (Injected(WriteStep::kFlushFolder) || !SyncFolder(FolderOf(made.target))) {
    return WriteResult::kUnconfirmed;
  }
  return WriteResult::kDone;
}

bool SyncFolder(const std::string& folder) {
  return CurrentFileOps().SyncFolder(folder.c_str()) == 0;
}

bool MakeFolder(const std::string& path, int mode) {
  return CurrentFileOps().MakeFolder(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

std::string FolderOfPath(const std::string& path) { return FolderOf(path); }

bool IsTemporaryName(std::string_view name, std::string_view* stem) {
  if (name.size() <= kTempMark.size() + kTempSuffixLength) return false;
  const size_t mark = name.size() - kTempSuffixLength - kTempMark.size();
  if (name.substr(mark, kTempMark.size()) != kTempMark) return false;
  const bool ours = std::all_of(name.end() - kTempSuffixLength, name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
  if (ours && stem != nullptr) *stem = name.substr(0, mark);
  return ours;
}

WriteResult WriteFileAtomicallyInParts(const std::string& path,
                                       const std::function<bool(FilePart*)>& next_part,
                                       struct stat* written, int mode) {
  DurableTemp made;
  if (!WriteDurableTemp(path, next_part, &made, written, mode)) return WriteResult::kFailed;
  return PutInPlace(made);
}

bool ResolveOwnLink(const std::string& link, std::string* target) {
  struct stat link_status, target_status;
  char real[PATH_MAX];
  if (lstat(link.c_str(), &link_status) != 0 || realpath(link.c_str(), real) == nullptr ||
      stat(real, &target_status) != 0) {
    return false;
  }
  // As a kernel with protected links would: a link planted by one user must
  // not make another (root above all) write to a file the planter does not own.
  if (S_ISLNK(link_status.st_mode) && link_status.st_uid != target_status.st_uid) return false;
  *target = real;
  return true;
}

void RemoveUnfinishedWrites(const std::string& folder, int min_age_seconds,
                            std::string_view only_of) {
  const time_t now = time(nullptr);
  // Never through a link: a folder named like ours may point anywhere.
  const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_fd < 0) return;
  DIR* dir = fdopendir(folder_fd);
  if (dir == nullptr) {
    close(folder_fd);
    return;
  }
  const int dir_fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    std::string_view stem;
    if (!IsTemporaryName(entry->d_name, &stem)) continue;
    if (!only_of.empty() && stem != only_of) continue;
    struct stat st;
    // A file's time stamp can run ahead of time(): with no age asked for,
    // none is compared.
    if (fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        (min_age_seconds == 0 || now - st.st_mtime >= min_age_seconds)) {
      CurrentFileOps().Unlink((folder + "/" + entry->d_name).c_str());
    }
  }
  closedir(dir);
}

void InjectWriteFailureForTesting(WriteStep step) { injected_failure = step; }

}  // namespace besedka
