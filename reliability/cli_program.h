// The programs the end-to-end reliability tests run, and a whole run of one.
#ifndef BESEDKA_RELIABILITY_CLI_PROGRAM_H_
#define BESEDKA_RELIABILITY_CLI_PROGRAM_H_

#include <string>
#include <string_view>
#include <vector>

#include "testing/child_process.h"

namespace besedka {

// The besedka-cli and besedka-data beside the running test program (in the
// folder of /proc/self/exe), where a build and an installation both put
// them; $BESEDKA_CLI and $BESEDKA_DATA, when set, name others (to try the
// tests on another build).
std::string CliProgram();
std::string DataProgram();

// A whole run of besedka-cli in `working_dir` with `input` as its standard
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
