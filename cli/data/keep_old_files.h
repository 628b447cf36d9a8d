// The old files of Base/ kept aside before a command replaces data, so that
// the user can go back by hand.
#ifndef BESEDKA_CLI_DATA_KEEP_OLD_FILES_H_
#define BESEDKA_CLI_DATA_KEEP_OLD_FILES_H_

#include <string>
#include <string_view>

#include "cli/data/data_folder.h"

namespace besedka {

// Copies every file of Base/ into a new folder Base.bak-<date>-<time>
// (-2, -3... when that exists) beside it and returns its path. Call it under
// the folder's lock. Throws Failure when a copy cannot be made, with
// `nothing_done` ("; nothing was restored") added to the message.
std::string KeepOldFiles(const DataFolder& folder, std::string_view nothing_done);

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_KEEP_OLD_FILES_H_
