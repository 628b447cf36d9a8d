// Kills besedka-cli with SIGKILL at random moments of its learning turns on
// a knowledge base of 10 000 rows, and after every kill checks each data
// file: it is either exactly as before or a whole file the program wrote,
// and the knowledge base and the pools have lost no row.
//
//   besedka_crash_test [--kills N] [--rows N] [--turns N] [--seed N] [--cli PATH]
//
// ctest runs 200 kills; a long run is `build/bin/besedka_crash_test --kills 5000`.
// On a failure the data folder is kept and its path printed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "reliability/cli_program.h"
#include "reliability/data_check.h"
#include "testing/temp_data_folder.h"
#include "testing/text.h"

namespace besedka {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

struct Options {
  int kills = 200;
  int rows = 10000;
  int turns = 3;  // learning turns fed after the first (synchronising) one
  uint64_t seed = 0;
  std::string cli = CliProgram();
};

struct Stats {
  int runs = 0;
  int kills = 0;
  int kills_mid_save = 0;         // a save's temporary file was left behind
  int kills_after_kb_change = 0;  // the knowledge base had changed by then
  int leftover_temp_files = 0;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (flag == "--kills") {
      options->kills = std::atoi(value);
    } else if (flag == "--rows") {
      options->rows = std::atoi(value);
    } else if (flag == "--turns") {
      options->turns = std::atoi(value);
    } else if (flag == "--seed") {
      options->seed = std::strtoull(value, nullptr, 10);
    } else if (flag == "--cli") {
      options->cli = value;
    } else {
      return false;
    }
  }
  return options->kills >= 0 && options->rows >= 0 && options->turns >= 1;
}

bool IsTempFile(const std::string& name) { return name.find(".tmp-") != std::string::npos; }

// The phrase `j` of run `run`, as typed (UTF-8), and what the learning
// stores of it: "Реплика 12 3." and "РЕПЛИКА 12 3.".
std::string Phrase(int run, int j) {
  return "реплика " + std::to_string(run) + " " + std::to_string(j);
}
void AddLearned(int run, int j, Learned* learned) {
  const std::string numbers = std::to_string(run) + " " + std::to_string(j) + ".";
  learned->phrases.insert(W("Реплика ") + numbers);
  learned->questions.insert(W("РЕПЛИКА ") + numbers);
}

// Checks Base/ against its state before the run; removes temporary files
// (counting them). Returns "" or the first fault found.
std::string CheckFiles(const TempDataFolder& folder,
                       const std::map<std::string, std::string>& before, const Learned& learned,
                       Stats* stats, bool* kb_changed) {
  std::map<std::string, std::string> after = folder.Snapshot();
  bool temp_left = false;
  for (auto it = after.begin(); it != after.end();) {
    if (IsTempFile(it->first)) {
      temp_left = true;
      ++stats->leftover_temp_files;
      std::filesystem::remove(folder.PathOf("Base/" + it->first));
      it = after.erase(it);
    } else {
      ++it;
    }
  }
  if (temp_left) ++stats->kills_mid_save;
  for (const auto& [name, old_bytes] : before) {
    if (after.count(name) == 0) return name + ": gone";
  }
  for (const auto& [name, bytes] : after) {
    const auto old = before.find(name);
    if (old == before.end()) return name + ": a new file";
    if (bytes == old->second) continue;
    if (name == "Words.Dat") *kb_changed = true;
    FileRows old_rows, rows;
    std::string fault = LoadRows(old->second, &old_rows);
    if (fault.empty()) fault = CheckWholeSave(bytes, &rows);
    if (fault.empty()) {
      if (name == "Words.Dat") {
        fault = CheckKnowledgeBaseGrowth(old_rows, rows, learned);
      } else if (name == "W1.Dat" || name == "W2.Dat") {
        fault = CheckAppended(old_rows, rows, &learned.phrases);
      } else if (name == "Log.Tavrin") {
        fault = CheckAppended(old_rows, rows);
      } else {
        fault = "changed, though the program only reads it";
      }
    }
    if (!fault.empty()) return name + ": " + fault;
  }
  return "";
}

int Run(const Options& options) {
  std::printf("crash test: %d kills, %d rows, %d turns a run, seed %llu\n", options.kills,
              options.rows, options.turns, static_cast<unsigned long long>(options.seed));
  std::mt19937_64 random(options.seed);
  TempDataFolder folder;
  folder.Fill(options.rows);
  Stats stats;
  const Clock::time_point start = Clock::now();
  // The kills fall anywhere in a run's learning turns and exit. Their span
  // is taken as a multiple of the run's start (up to the first reply), which
  // follows the load of the machine and the growing files; the multiple is
  // the median of the first runs, which are not killed.
  std::vector<double> calibration;
  double ratio = 0;
  microseconds span(0);
  constexpr int kCalibrationRuns = 5;

  while (stats.kills < options.kills) {
    const int run = stats.runs++;
    const std::map<std::string, std::string> before = folder.Snapshot();
    Learned learned;
    const Clock::time_point started = Clock::now();
    ChildProcess child({options.cli}, folder.path());
    // The first turn ends the start-up and learns nothing (there is no
    // previous reply yet); its reply says the program is under way.
    AddLearned(run, 0, &learned);
    child.Write(Phrase(run, 0) + "\n");
    std::string fault;
    if (!child.ReadLine(std::chrono::seconds(20))) fault = "no reply to the first phrase";
    const auto start_up = std::chrono::duration_cast<microseconds>(Clock::now() - started);
    std::string input;
    for (int j = 1; j <= options.turns; ++j) {
      input += Phrase(run, j) + "\n";
      AddLearned(run, j, &learned);
    }
    child.Write(input);
    // End of input: the program writes the log and ends.
    child.CloseInput();
    const Clock::time_point fed = Clock::now();
    bool killed = false;
    if (run >= kCalibrationRuns) {
      span = microseconds(static_cast<int64_t>(ratio * static_cast<double>(start_up.count())));
      std::uniform_int_distribution<int64_t> moment(0, span.count());
      std::this_thread::sleep_for(microseconds(moment(random)));
      child.Kill();
    }
    const int status = child.Wait(std::chrono::seconds(60));
    if (run < kCalibrationRuns) {
      const auto rest = std::chrono::duration_cast<microseconds>(Clock::now() - fed);
      calibration.push_back(static_cast<double>(rest.count()) /
                            static_cast<double>(std::max<int64_t>(start_up.count(), 1)));
      std::sort(calibration.begin(), calibration.end());
      ratio = calibration[calibration.size() / 2];
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && !child.hung()) {
      killed = true;
      ++stats.kills;
    } else if (fault.empty() && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
      fault = "ended with status " + std::to_string(status);
    }
    if (fault.empty() && !child.err().empty()) fault = "error output: " + child.err();
    bool kb_changed = false;
    if (fault.empty()) fault = CheckFiles(folder, before, learned, &stats, &kb_changed);
    if (killed && kb_changed) ++stats.kills_after_kb_change;
    if (!fault.empty()) {
      const std::string kept = "/tmp/besedka-crash-failure-" + std::to_string(getpid());
      std::filesystem::copy(folder.path(), kept, std::filesystem::copy_options::recursive);
      std::printf("FAILED in run %d (%s): %s\nthe data folder is kept in %s\n", run,
                  killed ? "killed" : "not killed", fault.c_str(), kept.c_str());
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf(
      "passed: %d runs, %d killed (%d after the knowledge base had changed, %d in the middle of "
      "a save, leaving %d temporary files), last kill window %lld us, %.1f s\n",
      stats.runs, stats.kills, stats.kills_after_kb_change, stats.kills_mid_save,
      stats.leftover_temp_files, static_cast<long long>(span.count()), seconds);
  return 0;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  besedka::Options options;
  options.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  if (!besedka::ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: %s [--kills N] [--rows N] [--turns N] [--seed N] [--cli PATH]\n",
                 argv[0]);
    return 2;
  }
  return besedka::Run(options);
}
