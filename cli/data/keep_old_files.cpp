#include "cli/data/keep_old_files.h"

#include <sys/stat.h>

#include <ctime>

#include "cli/data/data_command.h"
#include "cli/data/heap.h"
#include "options/messages.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "store/kept_copy.h"

namespace besedka {
namespace {

// A name beside Base/ for the old files, not yet taken.
std::string NewKeepName(const std::string& dir) {
  const std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = dir + "/" + std::string(kKeptFolderPrefix) + stamp;
  std::string keep = stem;
  struct stat st;
  for (int n = 2; lstat(keep.c_str(), &st) == 0; ++n) keep = stem + "-" + std::to_string(n);
  return keep;
}

}  // namespace

std::string KeepOldFiles(const DataFolder& folder, std::string_view nothing_done) {
  const std::string keep = NewKeepName(folder.dir());
  const auto failed = [&](const char* message, const std::string& path) {
    return Failure{Fill(message, {Shown(path)}) + std::string(nothing_done)};
  };
  // Made whole under a temporary name: a kill leaves only that, which the
  // next taker of the lock removes, never a half-made copy looking kept.
  const std::string half = MakeHalfMadeKeptFolder(keep);
  if (half.empty()) throw failed(Tr("Cannot create the folder %1"), keep);
  bool renamed = false;
  try {
    for (const std::string& name : folder.FileNames()) {
      const std::string from = folder.base() + "/" + name;
      std::string bytes;
      ReserveHeapForFile(from);
      if (!ReadWholeFile(from, &bytes)) throw failed(Tr("Cannot read %1"), from);
      if (WriteFileAtomically(half + "/" + name, bytes) != WriteResult::kDone) {
        throw failed(Tr("Cannot write %1"), half + "/" + name);
      }
    }
    if (!SyncFolder(half) || CurrentFileOps().Rename(half.c_str(), keep.c_str()) != 0) {
      throw failed(Tr("Cannot write %1"), keep);
    }
    renamed = true;
    // The kept copies' folder must outlast a power cut before the old files go.
    if (!SyncFolder(folder.dir())) throw failed(Tr("Cannot write %1"), keep);
  } catch (const Failure&) {
    if (!renamed) RemoveHalfMadeKeptFolder(folder.dir(), half.substr(half.rfind('/') + 1));
    throw;
  }
  return keep;
}

}  // namespace besedka
