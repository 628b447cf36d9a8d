/*
 * Locates the two programs, by environment variable or else in the folder of the running
 * executable, and wraps one run of the first, splitting its standard output into lines.
 */
#include "reliability/cli_program.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace besedka {
namespace {

std::string Beside(const char* variable, const char* name) {
  const char* chosen = std::getenv(variable);
  if (chosen != nullptr && *chosen != '\0') return chosen;
  char self[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length; if it
  // fails, "." gives "./" plus the name.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(".");
  folder = folder.substr(0, folder.rfind('/'));
  return folder + "/" + name;
}

}  // namespace

std::string CliProgram() { return Beside("BESEDKA_CLI", "besedka-cli"); }

std::string DataProgram() { return Beside("BESEDKA_DATA", "besedka-data"); }

CliRun RunCli(const std::string& working_dir, std::string_view input, const RunOptions& options) {
  const ProgramRun run = RunProgram(working_dir, {CliProgram()}, input, options);
  return {run.status, run.hung, LinesOf(run.out), run.err};
}

}  // namespace besedka
