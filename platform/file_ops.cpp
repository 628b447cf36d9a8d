/*
 * Forwards each operation to one system call and returns its result, through a process-wide
 * pointer that a test can aim at another object.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace besedka {
namespace {

FileOps real_ops;
// Never null: SetFileOpsForTesting turns nullptr back into &real_ops, so CurrentFileOps can
// dereference it unchecked.
FileOps* current_ops = &real_ops;

}  // namespace

int FileOps::CreateTemp(char* path_template) { return mkostemp(path_template, O_CLOEXEC); }

ssize_t FileOps::Write(int fd, const void* data, size_t size) { return write(fd, data, size); }

ssize_t FileOps::CopyRange(int from, off_t* offset, int to, size_t size) {
  // The null target offset writes at `to`'s own position and advances it, so copies and plain
  // Writes can follow each other; `*offset` advances in place of `from`'s position.
  return copy_file_range(from, offset, to, nullptr, size, 0);
}

int FileOps::Sync(int fd) { return fsync(fd); }

int FileOps::Close(int fd) { return close(fd); }

int FileOps::Rename(const char* from, const char* to) { return ::rename(from, to); }

int FileOps::SyncFolder(const char* folder) {
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int result = fsync(fd);
  close(fd);
  return result;
}

int FileOps::Unlink(const char* path) { return unlink(path); }

int FileOps::RemoveAt(int folder_fd, const char* name, int flags) {
  return unlinkat(folder_fd, name, flags);
}

int FileOps::MakeFolder(const char* path, mode_t mode) { return mkdir(path, mode); }

FileOps& CurrentFileOps() { return *current_ops; }

void SetFileOpsForTesting(FileOps* ops) { current_ops = ops != nullptr ? ops : &real_ops; }

}  // namespace besedka
