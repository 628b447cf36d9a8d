// Which folder besedka-cli talks in: the one that holds Base/.
#ifndef BESEDKA_CLI_CHAT_CHAT_FOLDER_H_
#define BESEDKA_CLI_CHAT_CHAT_FOLDER_H_

#include <optional>
#include <string>
#include <vector>

namespace besedka {

// `dir` when given and it holds Base/ (in any letter case); without `dir`
// the first of the current folder, $BESEDKA_DIR and
// ${XDG_DATA_HOME:-$HOME/.local/share}/besedka that holds Base/. Nothing
// when none does; `looked` then gets the Base folders looked for, as the user
// would type them (UTF-8).
std::optional<std::string> FindChatFolder(const std::optional<std::string>& dir,
                                          std::vector<std::string>* looked);

// The text that says where besedka-cli looked and how to choose a folder:
// several lines, each ending in "\n".
std::string NoDataFolderHint(const std::vector<std::string>& looked);

}  // namespace besedka

#endif  // BESEDKA_CLI_CHAT_CHAT_FOLDER_H_
