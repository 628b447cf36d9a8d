// The old files of Base/ kept aside before a command changes data, so that
// `undo` can put them back: each in a folder Base.bak-<date>-<time> beside
// Base/, with a note of the command that made it.
#ifndef BESEDKA_CLI_DATA_KEEP_OLD_FILES_H_
#define BESEDKA_CLI_DATA_KEEP_OLD_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/data/data_folder.h"

namespace besedka {

// The note in a kept copy: not a file of Base/, so never put back.
inline constexpr std::string_view kKeptNoteName = ".besedka-kept";

// What a command keeps before it changes files of Base/.
struct KeepRequest {
  std::string command;             // the command line, UTF-8, for `kept`
  std::vector<std::string> names;  // the files of Base/ it will change (UTF-8)
};

// Copies the files `request.names` of Base/ (those there are; the others the
// command will make, and the note says so) into a new folder
// Base.bak-<date>-<time> (-2, -3... when that exists) beside it, made whole
// and durable before it returns its path. Call it under the folder's lock.
// Throws Failure when a copy cannot be made, with `nothing_done` ("; nothing
// was restored") added to the message; no half-made copy is then left.
std::string KeepOldFiles(const DataFolder& folder, std::string_view nothing_done,
                         const KeepRequest& request);

// One kept copy, as `kept` lists it and `undo` reads it.
struct KeptCopy {
  std::string name;                  // Base.bak-...
  std::string path;                  // beside Base/
  std::string command;               // as noted; "" for a copy made before notes were kept
  std::vector<std::string> files;    // the files it holds
  std::vector<std::string> created;  // files the command made, absent before it
  uintmax_t bytes = 0;               // of the files it holds
};

// The kept copies beside Base/ in `dir`, oldest first. The half-made are
// none. Throws Failure when the folder cannot be read.
std::vector<KeptCopy> ListKeptCopies(const std::string& dir);

// Removes the oldest kept copies beyond the newest `keep` (at least 1), each
// first renamed to a half-made name so that a kill never leaves a partly
// removed copy looking whole. Returns the names that could not be removed.
std::vector<std::string> ForgetOldKeptCopies(const std::string& dir, size_t keep);

// Removes the oldest copies `file`.bak-<date>-<time>[-N] of a file outside
// any data folder (regular files only) beyond the newest `keep`. Returns
// the names that could not be removed.
std::vector<std::string> ForgetOldFileCopies(const std::string& file, size_t keep);

// The line that ends a command which kept a copy: where it is and how to
// put it back.
std::string KeptLine(const std::string& keep);

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_KEEP_OLD_FILES_H_
