#include "cli/common/command_line.h"

#include <cstdio>

#include "cli/common/messages.h"

namespace besedka {

void PrintVersion(const char* program) { std::printf("%s %s\n", program, BESEDKA_VERSION); }

int UsageFailure(const char* program, const std::string& utf8_message) {
  std::fprintf(stderr, "%s: %s\n", program, utf8_message.c_str());
  std::fprintf(stderr, "%s\n",
               Fill(Tr("Try '%1 --help' for more information."), {program}).c_str());
  return kUsageStatus;
}

std::string OptionError(int getopt_result, int option, const char* word) {
  // A long option leaves optopt 0 (or its value) and is named by its word,
  // up to any "=VALUE".
  std::string name = word != nullptr ? word : "";
  if (name.starts_with("--")) {
    name = name.substr(0, name.find('='));
  } else if (option > 0) {
    name = std::string("-") + static_cast<char>(option);
  }
  return getopt_result == ':' ? Fill(Tr("option '%1' needs a value"), {name})
                              : Fill(Tr("unknown option '%1'"), {name});
}

int UnexpectedArgument(const char* program, const char* word) {
  return UsageFailure(program, Fill(Tr("unexpected argument '%1'"), {word}));
}

}  // namespace besedka
