// What the three programs' command lines share: the answers to --version and
// to a command line that makes no sense, in the conventions of GNU tools.
#ifndef BESEDKA_CLI_COMMON_COMMAND_LINE_H_
#define BESEDKA_CLI_COMMON_COMMAND_LINE_H_

#include <string>

namespace besedka {

// The exit status of a command line that makes no sense.
inline constexpr int kUsageStatus = 2;

// Prints "PROGRAM VERSION" to standard output.
void PrintVersion(const char* program);

// Prints "PROGRAM: MESSAGE" and "Try 'PROGRAM --help' for more
// information." to standard error; returns kUsageStatus.
int UsageFailure(const char* program, const std::string& utf8_message);

// UsageFailure for a word left after the options of a program that takes
// no arguments.
int UnexpectedArgument(const char* program, const char* word);

// The message for what getopt_long returned as '?' or ':' (the option
// string must start with ':'), from its optopt and the word it stopped at.
std::string OptionError(int getopt_result, int option, const char* word);

}  // namespace besedka

#endif  // BESEDKA_CLI_COMMON_COMMAND_LINE_H_
