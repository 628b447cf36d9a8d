// Which data folder (the folder that holds Base/) a program works in: one
// rule for every program and launcher, so that the window, the terminal and
// the data tool share one memory.
#ifndef BESEDKA_OPTIONS_DATA_FOLDER_H_
#define BESEDKA_OPTIONS_DATA_FOLDER_H_

#include <optional>
#include <string>

namespace besedka {

// What chose the data folder.
enum class FolderChosenBy {
  kOption,         // --dir DIR
  kEnvironment,    // $BESEDKA_DIR
  kCurrentFolder,  // the current folder holds Base/
  kUserFolder,     // ${XDG_DATA_HOME:-$HOME/.local/share}/besedka
};

struct DataFolderChoice {
  std::string dir;  // as given or found, UTF-8; "." for the current folder
  FolderChosenBy by;
};

// `dir` (from --dir DIR) when given; else $BESEDKA_DIR when it is set and
// not empty; else the current folder when it holds a Base/ folder (in any
// letter case); else ${XDG_DATA_HOME:-$HOME/.local/share}/besedka, where an
// XDG_DATA_HOME that is not an absolute path is ignored, as the XDG rules
// say. Whether the folder chosen holds Base/ is the caller's to check.
DataFolderChoice ChooseDataFolder(const std::optional<std::string>& dir);

// True when `dir` holds a folder Base/, in any letter case.
bool HoldsBase(const std::string& dir);

// The rule above as the programs' --help states it (UTF-8, translated,
// ending in "\n").
const char* DataFolderRuleHelp();

}  // namespace besedka

#endif  // BESEDKA_OPTIONS_DATA_FOLDER_H_
