#include "cli/chat/chat_folder.h"

#include <sys/stat.h>

#include <cstdlib>

#include "cli/common/messages.h"
#include "platform/path.h"

namespace besedka {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool HoldsBase(const std::string& dir) {
  struct stat st;
  return stat(ResolvePath("Base", dir).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<std::string> FindChatFolder(const std::optional<std::string>& dir,
                                          std::vector<std::string>* looked) {
  std::vector<std::string> candidates;
  if (dir) {
    candidates.push_back(*dir);
  } else {
    candidates.push_back(".");
    if (const std::string env = Env("BESEDKA_DIR"); !env.empty()) candidates.push_back(env);
    // Relative XDG paths are invalid and to be ignored.
    const std::string xdg = Env("XDG_DATA_HOME");
    candidates.push_back((xdg.starts_with('/') ? xdg : Env("HOME") + "/.local/share") + "/besedka");
  }
  looked->clear();
  for (const std::string& candidate : candidates) {
    if (HoldsBase(candidate)) return candidate;
    looked->push_back(candidate == "." ? "./Base" : candidate + "/Base");
  }
  return std::nullopt;
}

std::string NoDataFolderHint(const std::vector<std::string>& looked) {
  std::string list;
  for (const std::string& place : looked) list += (list.empty() ? "" : ", ") + place;
  return Fill(Tr("no data folder: there is no %1."), {list}) + "\n" +
         Tr("Choose the folder that holds Base/ with --dir DIR or BESEDKA_DIR=DIR,\n"
            "or run ./run.sh in Besedka's source folder to prepare your own.") +
         "\n";
}

}  // namespace besedka
