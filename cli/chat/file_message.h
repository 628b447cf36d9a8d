// A failed file step told at a terminal: a sentence in the user's language
// that names the file as the user types it and, where the file system shows
// it, why. The window keeps the program's own messages.
#ifndef BESEDKA_CLI_CHAT_FILE_MESSAGE_H_
#define BESEDKA_CLI_CHAT_FILE_MESSAGE_H_

#include <string>

#include "platform/file_error.h"

namespace besedka {

// "Cannot read Base/Words.Dat: there is no such file." The reason comes
// from a look at the file in `data_folder` now, which a step that failed
// leaves as it found it; with `data_folder` "" (no folder on a disk), or
// when nothing there explains the failure, the sentence gives none. UTF-8,
// with its full stop.
std::string FileErrorMessage(const FileError& error, const std::string& data_folder);

}  // namespace besedka

#endif  // BESEDKA_CLI_CHAT_FILE_MESSAGE_H_
