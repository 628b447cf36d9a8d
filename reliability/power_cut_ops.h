// A power cut under the atomic writes: file operations that pass through to
// a real folder while recording what the kernel has made durable, and that
// at a chosen step stop the world. The folder can then be set to a state
// the disk could have been left in at that moment.
//
// What may be lost in a cut, as on a journalling Linux file system without
// promises beyond POSIX: the bytes of a file written since its last fsync,
// and each creation, rename, removal of a name and new folder, and each
// rename of a folder, made since the last fsync of its folder (each one done
// or not, independently, in order; a rename of a name that is not there is
// not done). What a renamed folder holds goes with it, whichever name it
// is left with. What was flushed
// survives. The bytes not flushed are lost in one of two ways, chosen per
// cut: any prefix of them survives (a file system that orders its writes),
// or the file keeps any length up to what was written and each 4 KB block
// not flushed holds what was written, zeroes or garbage (one that does not,
// as the fault-injecting test environments of databases model it).
#ifndef BESEDKA_RELIABILITY_POWER_CUT_OPS_H_
#define BESEDKA_RELIABILITY_POWER_CUT_OPS_H_

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/file_ops.h"

namespace besedka {

class PowerCutOps : public FileOps {
 public:
  // Watches the folder `root` (an absolute file-system path) and all below
  // it, taking what is there now as durable. The power goes at the step
  // numbered `cut_at` (counting from 0; -1: never), which then fails, as
  // every later one does, with nothing more reaching the disk.
  PowerCutOps(std::string root, int64_t cut_at);

  int CreateTemp(char* path_template) override;
  ssize_t Write(int fd, const void* data, size_t size) override;
  // The real in-kernel copy; the bytes it copied are read back from `from`
  // and recorded as if written.
  ssize_t CopyRange(int from, off_t* offset, int to, size_t size) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int Rename(const char* from, const char* to) override;
  int SyncFolder(const char* folder) override;
  int Unlink(const char* path) override;
  int MakeFolder(const char* path, mode_t mode) override;

  // Steps taken (before the cut, when there was one).
  int64_t steps() const { return steps_; }
  bool cut() const { return cut_; }
  // Bytes asked of CopyRange; of those, the bytes asked from past the start
  // of their file (the blocks after a changed row), and the bytes the kernel
  // copied (the rest went through Write).
  uint64_t copy_asked() const { return copy_asked_; }
  uint64_t copy_asked_within() const { return copy_asked_within_; }
  uint64_t copied_in_kernel() const { return copied_in_kernel_; }

  // How the bytes not flushed are lost: see above.
  enum class Damage { kPrefix, kBlocks };
  static constexpr size_t kBlockBytes = 4096;

  // Rewrites the folder as the disk may have been left at the cut (or now,
  // with no cut), drawing what survived from `random`.
  void LeaveAsAfterCut(std::mt19937_64* random, Damage damage = Damage::kPrefix);

  // Every whole content the file at `path` (relative to the root) has had:
  // as it was at the start and each version put in its place by a rename.
  const std::vector<std::string>& VersionsOf(const std::string& path) { return versions_[path]; }

 private:
  struct File {
    std::string data;    // as written
    size_t durable = 0;  // bytes of data flushed
  };
  enum class Kind { kLink, kRename, kUnlink, kFolder, kFolderRename };
  struct NameChange {
    Kind kind;
    std::string from;  // relative to the root
    std::string to;
    int id = -1;  // a file's; for kFolderRename, the order of the renames
  };
  // A folder's rename: what lies in it is recorded under its new name; a
  // cut that undoes the rename puts it back under the old one.
  void RenameFolder(const std::string& from, const std::string& to);

  // True when this step may go ahead; false, with errno set, when the power
  // is off (this step being the one that cut it, or later).
  bool Step();
  std::string Relative(const std::string& path) const;
  // What survives of `file` under `damage`.
  static std::string Surviving(const File& file, Damage damage, std::mt19937_64* random);

  std::string root_;
  int64_t cut_at_;
  int64_t steps_ = 0;
  bool cut_ = false;
  uint64_t copy_asked_ = 0;
  uint64_t copy_asked_within_ = 0;
  uint64_t copied_in_kernel_ = 0;
  std::vector<File> files_;
  std::map<int, int> open_;           // fd -> file id
  std::map<std::string, int> names_;  // as now: path -> file id
  std::map<std::string, int> durable_names_;
  std::set<std::string> folders_;                           // durable folders below the root
  std::map<std::string, std::vector<NameChange>> pending_;  // folder -> not yet flushed
  std::map<std::string, std::vector<std::string>> versions_;
  int folder_renames_ = 0;
};

}  // namespace besedka

#endif  // BESEDKA_RELIABILITY_POWER_CUT_OPS_H_
