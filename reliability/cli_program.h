// The program the end-to-end reliability tests run, and a whole run of it.
#ifndef BESEDKA_RELIABILITY_CLI_PROGRAM_H_
#define BESEDKA_RELIABILITY_CLI_PROGRAM_H_

#include <string>
#include <string_view>
#include <vector>

#include "testing/child_process.h"

namespace besedka {

// $BESEDKA_CLI when set (to try the tests on another build), else the
// besedka-cli of this build.
std::string CliProgram();

// A whole run of the program in `working_dir` with `input` as its standard
// input (RunProgram), its replies taken line by line.
struct CliRun {
  int status = -1;  // exit status, or -1 when it did not exit normally
  bool hung = false;
  std::vector<std::string> out;  // lines of standard output
  std::string err;
};
CliRun RunCli(const std::string& working_dir, std::string_view input,
              const RunOptions& options = {});

}  // namespace besedka

#endif  // BESEDKA_RELIABILITY_CLI_PROGRAM_H_
