#include "app/window_options.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/common/command_line.h"
#include "cli/common/messages.h"

namespace besedka {
namespace {

constexpr char kProgram[] = "besedka";

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

void PrintHelp() {
  std::fputs(Fill(Tr("Usage: %1 [--dir DIR]\n"
                     "Talk with Besedka in its window.\n"
                     "\n"
                     "  -d, --dir DIR  work in DIR, the folder that holds Base/ (by default the\n"
                     "                 current folder)\n"
                     "  -h, --help     show this help and exit\n"
                     "  -V, --version  show the version and exit\n"
                     "\n"
                     "Without a display, talk in a terminal with besedka-cli. See man besedka.\n"),
                  {kProgram})
                 .c_str(),
             stdout);
}

}  // namespace

std::optional<int> HandleWindowOptions(int argc, char** argv) {
  InitMessages();
  static const option kLongOptions[] = {
      {"dir", required_argument, nullptr, 'd'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  const char* dir = nullptr;
  opterr = 0;
  for (;;) {
    const int c = getopt_long(argc, argv, ":d:hV", kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'd':
        dir = optarg;
        break;
      case 'h':
        PrintHelp();
        return 0;
      case 'V':
        PrintVersion(kProgram);
        return 0;
      default:
        return UsageFailure(kProgram, OptionError(c, optopt, argv[optind - 1]));
    }
  }
  if (optind < argc) {
    return UnexpectedArgument(kProgram, argv[optind]);
  }
  // Qt would abort for want of a display; a platform named outside (such
  // as offscreen) needs none.
  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "%s: %s\n", kProgram,
                 Tr("no display to open the window on; to talk in this terminal, run "
                    "besedka-cli."));
    return 1;
  }
  if (dir != nullptr && chdir(dir) != 0) {
    std::fprintf(stderr, "%s: %s\n", kProgram,
                 Fill(Tr("cannot enter the folder %1: %2"), {dir, std::strerror(errno)}).c_str());
    return 1;
  }
  return std::nullopt;
}

}  // namespace besedka
