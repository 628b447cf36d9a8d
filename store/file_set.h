// Several files replaced as one set: after a kill or a power cut at any
// moment, the next program that takes the folder's lock finds either all of
// them as they were or all as written, never a mix.
//
// How: each new file is first made durable under a temporary name beside
// the file it replaces. Then a journal naming every temporary -> final
// rename is written atomically into the set's folder; from that moment the
// set counts as switched. The renames follow, the folders are flushed, and
// the journal goes. A program cut off after the journal was written leaves
// it behind; FinishInterruptedSwitch, which every taker of the folder's lock
// calls before it clears leftover temporary files, does the renames that
// are still to do. Without a journal the temporary files are mere leftovers
// and go, and the old set stays.
#ifndef BESEDKA_STORE_FILE_SET_H_
#define BESEDKA_STORE_FILE_SET_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/folder_lock.h"

namespace besedka {

// The journal's name inside the set's folder; a data file of no program.
inline constexpr std::string_view kSwitchJournalName = ".besedka-switch";

// Use it only while holding the lock of `folder`. Not copyable.
class FileSet {
 public:
  // `folder` (a file-system path) keeps the journal: the data folder whose
  // lock the writer holds. The files must be named in it; a file there may
  // be a link to a file elsewhere on the same file system with the link's
  // owner.
  explicit FileSet(std::string folder);
  // Removes the temporary files of a set never committed.
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Writes `bytes` as the new content of the file at `path` (a file-system
  // path, a link written through), durable but not yet in place. `mode` as
  // for WriteFileAtomicallyInParts. False when it cannot be written; nothing
  // is then changed, and Commit must not be called.
  bool Add(const std::string& path, std::string_view bytes, int mode = -1);

  // Puts every added file in place at once. False when the switch could not
  // be begun (nothing changed, the temporary files removed) or not be
  // finished (the journal stays, and the next taker of the lock finishes
  // it; `*begun`, when given, tells which).
  bool Commit(bool* begun = nullptr);

 private:
  std::string folder_;
  std::vector<DurableTemp> files_;
  std::vector<std::string> names_;  // of each file in the folder
  bool committed_ = false;
};

// Finishes a switch that a kill or power cut interrupted in `folder`: does
// the renames its journal names that are not yet done, flushes the folders
// and removes the journal. Nothing to do without a journal. A journal that
// names anything but our temporary files of files in `folder` is left alone,
// said on standard error, and nothing renamed. Call it holding
// the folder's lock, before removing leftover temporary files (they may be
// the set's new files). False when a step failed; the journal then stays.
bool FinishInterruptedSwitch(const std::string& folder);

// The lock of a data folder: its outermost Lock, once it holds the lock,
// finishes a set of files whose switch was cut off there, so that nobody
// reads a half-switched set. Every program that changes a data folder takes
// this one.
class DataFolderLock : public FolderLock {
 public:
  explicit DataFolderLock(std::string folder)
      : FolderLock(std::move(folder), &FinishInterruptedSwitch) {}
};

}  // namespace besedka

#endif  // BESEDKA_STORE_FILE_SET_H_
