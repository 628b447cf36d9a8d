#include "options/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "options/messages.h"

namespace besedka {
namespace {

void PrintVersion(const char* program) { std::printf("%s %s\n", program, BESEDKA_VERSION); }

// The message for what getopt_long returned as '?' or ':' (the option
// string starts with ':'), from its optopt and the word it stopped at.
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

}  // namespace

int CloseStandardOutput(const char* program, int status, int write_error) {
  if (write_error == 0 && std::ferror(stdout)) write_error = errno;
  if (std::fclose(stdout) != 0 && write_error == 0) write_error = errno;
  if (write_error == 0) return status;
  std::fprintf(
      stderr, "%s: %s\n", program,
      Fill(Tr("cannot write to standard output: %1"), {std::strerror(write_error)}).c_str());
  return 1;
}

int UsageFailure(const char* program, const std::string& utf8_message) {
  std::fprintf(stderr, "%s: %s\n", program, utf8_message.c_str());
  std::fprintf(stderr, "%s\n",
               Fill(Tr("Try '%1 --help' for more information."), {program}).c_str());
  return kUsageStatus;
}

std::optional<int> ReadCommandLine(const CommandLineRules& rules, int argc, char** argv,
                                   CommandLine* line) {
  // Options of a program's own without a letter are told apart by their
  // index above any character.
  constexpr int kFirstOwn = 256;
  std::vector<option> long_options = {
      {"dir", required_argument, nullptr, 'd'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
  };
  std::string letters = ":d:hV";
  for (size_t i = 0; i < rules.own.size(); ++i) {
    const ProgramOption& own = rules.own[i];
    long_options.push_back({own.name, own.set_value ? required_argument : no_argument, nullptr,
                            kFirstOwn + static_cast<int>(i)});
    if (own.letter != 0) letters += own.letter;
  }
  long_options.push_back({nullptr, 0, nullptr, 0});

  *line = CommandLine();
  opterr = 0;
  optind = 0;  // getopt starts afresh, whatever read a command line before
  for (;;) {
    const int c = getopt_long(argc, argv, letters.c_str(), long_options.data(), nullptr);
    if (c == -1) break;
    if (c == 'd') {
      line->dir = optarg;
    } else if (c == 'h') {
      rules.print_help();
      return 0;
    } else if (c == 'V') {
      PrintVersion(rules.program);
      return 0;
    } else if (c >= kFirstOwn) {
      const ProgramOption& own = rules.own[static_cast<size_t>(c - kFirstOwn)];
      if (!own.set_value) {
        own.set();
      } else if (!own.set_value(optarg)) {
        return UsageFailure(rules.program,
                            Fill(Tr("invalid value '%1' for --%2"), {optarg, own.name}));
      }
    } else if (c != '?' && c != ':') {
      for (const ProgramOption& own : rules.own) {
        if (own.letter == c) own.set();
      }
    } else {
      return UsageFailure(rules.program, OptionError(c, optopt, argv[optind - 1]));
    }
  }
  line->arguments.assign(argv + optind, argv + argc);
  if (!rules.takes_arguments && !line->arguments.empty()) {
    return UsageFailure(rules.program,
                        Fill(Tr("unexpected argument '%1'"), {line->arguments.front()}));
  }
  return std::nullopt;
}

}  // namespace besedka
