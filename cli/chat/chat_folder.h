// What besedka-cli says when the data folder it chose holds no Base/.
#ifndef BESEDKA_CLI_CHAT_CHAT_FOLDER_H_
#define BESEDKA_CLI_CHAT_CHAT_FOLDER_H_

#include <string>

namespace besedka {

// The text that says where besedka-cli looked (the Base folder of `folder`,
// as the user would type it, UTF-8) and how to choose a folder: several
// lines, each ending in "\n".
std::string NoDataFolderHint(const std::string& folder);

}  // namespace besedka

#endif  // BESEDKA_CLI_CHAT_CHAT_FOLDER_H_
