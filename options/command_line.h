// What the three programs' command lines share, in the conventions of GNU
// tools: the options every program has (-d/--dir DIR, -h/--help,
// -V/--version), the answer to --version, and the answer to a command line
// that makes no sense (one line saying what is wrong, then "Try 'PROGRAM
// --help' for more information.", exit status 2).
#ifndef BESEDKA_OPTIONS_COMMAND_LINE_H_
#define BESEDKA_OPTIONS_COMMAND_LINE_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace besedka {

// The exit status of a command line that makes no sense.
inline constexpr int kUsageStatus = 2;

// An option of one program's own, beyond those every program has.
struct ProgramOption {
  const char* name;  // the long name, without "--"
  char letter;       // the short letter, or 0 for none
  std::function<void()> set;
  // For an option with a value (long name only), instead of `set`: takes the
  // value, false when it makes no sense.
  std::function<bool(const std::string& value)> set_value = nullptr;
};

// How a program reads its command line.
struct CommandLineRules {
  const char* program;               // its name, for messages
  std::vector<ProgramOption> own;    // its own options
  std::function<void()> print_help;  // prints --help's text to standard output
  bool takes_arguments = false;      // else a word after the options is refused
};

// A command line after the options are taken out. UTF-8, as typed.
struct CommandLine {
  std::optional<std::string> dir;      // -d, --dir DIR
  std::vector<std::string> arguments;  // the words that are not options, in order
};

// Reads argv with getopt_long: options may come anywhere among the words and
// "--" ends them. Returns the exit status when the program is to end now: 0
// after --help or --version (having printed the answer), kUsageStatus after
// an unknown option, an option without its value or (unless the rules take
// arguments) a word after the options, having said so on standard error.
// Otherwise returns nothing and fills `line`.
std::optional<int> ReadCommandLine(const CommandLineRules& rules, int argc, char** argv,
                                   CommandLine* line);

// Ends the program's standard output: checks that no write to it failed and
// that its final flush and close succeed, so that output lost on the way
// (a full disk, /dev/full) never passes for a success. Returns `status`, or,
// when the output was lost, 1 after saying "PROGRAM: cannot write to
// standard output: REASON" on standard error. `write_error`: the errno of a
// write the caller saw fail, 0 when none did.
int CloseStandardOutput(const char* program, int status, int write_error = 0);

// Prints "PROGRAM: MESSAGE" and "Try 'PROGRAM --help' for more
// information." to standard error; returns kUsageStatus.
int UsageFailure(const char* program, const std::string& utf8_message);

}  // namespace besedka

#endif  // BESEDKA_OPTIONS_COMMAND_LINE_H_
