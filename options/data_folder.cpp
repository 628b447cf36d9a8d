/*
 * Tries each source in a fixed order and returns at the first that applies; the last has no
 * condition, so a choice always comes back.
 */
#include "options/data_folder.h"

#include <sys/stat.h>

#include <cstdlib>

#include "options/messages.h"
#include "platform/path.h"

namespace besedka {
namespace {

// An unset variable reads as "", so callers test only for emptiness.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

bool HoldsBase(const std::string& dir) {
  struct stat st;
  // stat follows links, so a link to a folder counts; a missing path or a plain file gives false.
  return stat(ResolvePath("Base", dir).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DataFolderChoice ChooseDataFolder(const std::optional<std::string>& dir) {
  if (dir) return {*dir, FolderChosenBy::kOption};
  if (std::string env = Env("BESEDKA_DIR"); !env.empty()) {
    return {std::move(env), FolderChosenBy::kEnvironment};
  }
  if (HoldsBase(".")) return {".", FolderChosenBy::kCurrentFolder};
  const std::string xdg = Env("XDG_DATA_HOME");
  // One test for a leading slash sends both an empty and a relative value to HOME.
  return {(xdg.starts_with('/') ? xdg : Env("HOME") + "/.local/share") + "/besedka",
          FolderChosenBy::kUserFolder};
}

const char* DataFolderRuleHelp() {
  return Tr(
      "The data folder, which holds Base/: --dir DIR, else $BESEDKA_DIR, else ./Base\n"
      "if the current folder holds one (the data folder is then .), else the user's\n"
      "data folder, ${XDG_DATA_HOME:-~/.local/share}/besedka.\n");
}

}  // namespace besedka
