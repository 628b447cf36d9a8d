/*
 * Builds a translated message from the path that was missing and the ways to choose another
 * folder.
 */
#include "cli/chat/chat_folder.h"

#include "options/messages.h"

namespace besedka {

std::string NoDataFolderHint(const std::string& folder) {
  // Only "." is respelled, to "./Base"; "/srv/data" gives "/srv/data/Base".
  const std::string looked = folder == "." ? "./Base" : folder + "/Base";
  return Fill(Tr("no data folder: there is no %1."), {looked}) + "\n" +
         Tr("Choose the folder that holds Base/ with --dir DIR or BESEDKA_DIR=DIR,\n"
            "or run ./run.sh in Besedka's source folder to prepare your own.") +
         "\n";
}

}  // namespace besedka
