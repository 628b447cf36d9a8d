/*
 * Settles everything that can end the program before a window exists, in a fixed order:
 * translations are loaded, the command line is read, a display is looked for, and only then is the
 * data folder chosen and entered. Each step that fails or finishes the job returns an exit status,
 * so --help works on a machine without a display.
 */
#include "app/window_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "options/command_line.h"
#include "options/data_folder.h"
#include "options/messages.h"

namespace besedka {
namespace {

constexpr char kProgram[] = "besedka";

// An empty variable counts as unset, so DISPLAY= with nothing after it still leads to the message
// below.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

void PrintHelp() {
  std::fputs(Fill(Tr("Usage: %1 [--dir DIR]\n"
                     "Talk with Besedka in its window.\n"
                     "\n"
                     "  -d, --dir DIR  work in DIR, the folder that holds Base/\n"
                     "  -h, --help     show this help and exit\n"
                     "  -V, --version  show the version and exit\n"
                     "\n"),
                  {kProgram})
                 .c_str(),
             stdout);
  std::fputs(DataFolderRuleHelp(), stdout);
  std::fputs(Tr("\nWithout a display, talk in a terminal with besedka-cli. See man besedka.\n"),
             stdout);
}

}  // namespace

std::optional<int> HandleWindowOptions(int argc, char** argv) {
  InitMessages();
  CommandLine line;
  if (const std::optional<int> status = ReadCommandLine(
          {.program = kProgram, .own = {}, .print_help = PrintHelp}, argc, argv, &line)) {
    // Help and version text goes to standard output, so the status passes through the call that
    // closes it.
    return CloseStandardOutput(kProgram, *status);
  }
  // Qt would abort for want of a display; a platform named outside (such
  // as offscreen) needs none.
  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "%s: %s\n", kProgram,
                 Tr("no display to open the window on; to talk in this terminal, run "
                    "besedka-cli."));
    return 1;
  }
  const std::string dir = ChooseDataFolder(line.dir).dir;
  // main starts its first disk read only after this has succeeded.
  if (chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "%s: %s\n", kProgram,
                 Fill(Tr("cannot enter the folder %1: %2"), {dir, std::strerror(errno)}).c_str());
    return 1;
  }
  return std::nullopt;
}

}  // namespace besedka
