#include "reliability/cli_program.h"

#include <cstdlib>

namespace besedka {

std::string CliProgram() {
  const char* chosen = std::getenv("BESEDKA_CLI");
  return chosen != nullptr && *chosen != '\0' ? chosen : BESEDKA_CLI;
}

CliRun RunCli(const std::string& working_dir, std::string_view input, const RunOptions& options) {
  const ProgramRun run = RunProgram(working_dir, {CliProgram()}, input, options);
  return {run.status, run.hung, LinesOf(run.out), run.err};
}

}  // namespace besedka
