// The file-system calls that change what is on disk, behind one small
// interface, so that a test can record every step of the atomic writes and
// cut the power between any two of them. Every function of file_io.h and
// file_set.h changes files only through CurrentFileOps().
#ifndef BESEDKA_PLATFORM_FILE_OPS_H_
#define BESEDKA_PLATFORM_FILE_OPS_H_

#include <sys/types.h>

#include <cstddef>

namespace besedka {

// The real calls. Each returns and sets errno as the system call it names.
// Paths are file-system paths (UTF-8).
class FileOps {
 public:
  virtual ~FileOps() = default;

  // mkstemp: creates and opens a new file, filling in the XXXXXX.
  virtual int CreateTemp(char* path_template);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  // copy_file_range from `from` at `*offset` to the end of `to`. A test may
  // refuse it (ENOSYS): the caller then copies through Write.
  virtual ssize_t CopyRange(int from, off_t* offset, int to, size_t size);
  // fsync of a file.
  virtual int Sync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  // fsync of a folder, which makes the renames, creations and removals of
  // names in it durable.
  virtual int SyncFolder(const char* folder);
  virtual int Unlink(const char* path);
  // unlinkat: removes `name` in the open folder `folder_fd` (AT_REMOVEDIR in
  // `flags`: an empty folder), never following a link.
  virtual int RemoveAt(int folder_fd, const char* name, int flags);
  virtual int MakeFolder(const char* path, mode_t mode);
};

// The calls in use: the real ones unless a test set others.
FileOps& CurrentFileOps();

// Sends every later change of files through `ops` (nullptr: the real calls
// again). `ops` must outlive its use. For tests only; not thread-safe.
void SetFileOpsForTesting(FileOps* ops);

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_FILE_OPS_H_
