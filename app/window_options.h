// The window program's command line, handled before Qt starts: --help and
// --version answer without a window, the data folder is chosen by the rule
// every program follows (options/data_folder.h), and a machine without a
// display gets a message instead of Qt's abort.
#ifndef BESEDKA_APP_WINDOW_OPTIONS_H_
#define BESEDKA_APP_WINDOW_OPTIONS_H_

#include <optional>

namespace besedka {

// Handles the options in argv and makes the data folder the working folder.
// Returns the exit status when the program is to end now (after --help or
// --version, a command line that makes no sense, no display or a folder
// that cannot be entered), nothing when the window is to open.
std::optional<int> HandleWindowOptions(int argc, char** argv);

}  // namespace besedka

#endif  // BESEDKA_APP_WINDOW_OPTIONS_H_
