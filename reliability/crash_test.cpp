// Kills besedka-cli with SIGKILL at random moments of its learning turns on
// a knowledge base of 10 000 rows, and after every kill checks each data
// file: it is either exactly as before or a whole file the program wrote,
// and the knowledge base and the pools have lost no row.
//
//   besedka_crash_test [--kills N] [--power-cuts N] [--rows N] [--turns N] [--seed N]
//                      [--cli PATH] [--data PATH]
//
// Every other run is a besedka-data command that writes (merge, restore,
// forget-row, import) on a folder of its own, killed at a random moment of
// it: the next program must find the old files or the command's whole result,
// never a mix, and a merge run again must give what one merge gives.
//
// --power-cuts N runs N simulated power cuts instead (see power_cuts.h).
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
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reliability/cli_program.h"
#include "reliability/data_check.h"
#include "reliability/power_cuts.h"
#include "testing/temp_data_folder.h"
#include "testing/text.h"

namespace besedka {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

struct Options {
  int kills = 200;
  int power_cuts = 0;
  bool kills_given = false;
  int rows = 10000;
  int turns = 3;  // learning turns fed after the first (synchronising) one
  uint64_t seed = 0;
  std::string cli = CliProgram();
  std::string data = DataProgram();
};

struct Stats {
  int runs = 0;
  int kills = 0;
  int kills_mid_save = 0;         // a save's temporary file was left behind
  int kills_after_kb_change = 0;  // the knowledge base had changed by then
  int leftover_temp_files = 0;
  int lost_turns = 0;
  int data_kills = 0;
  std::map<std::string, int> data_kills_by_command;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (flag == "--kills") {
      options->kills = std::atoi(value);
      options->kills_given = true;
    } else if (flag == "--power-cuts") {
      options->power_cuts = std::atoi(value);
    } else if (flag == "--rows") {
      options->rows = std::atoi(value);
    } else if (flag == "--turns") {
      options->turns = std::atoi(value);
    } else if (flag == "--seed") {
      options->seed = std::strtoull(value, nullptr, 10);
    } else if (flag == "--cli") {
      options->cli = value;
    } else if (flag == "--data") {
      options->data = value;
    } else {
      return false;
    }
  }
  return options->kills >= 0 && options->power_cuts >= 0 && options->rows >= 0 &&
         options->turns >= 1;
}

bool IsTempFile(const std::string& name) { return name.find(".tmp-") != std::string::npos; }

bool IsSwitchJournal(const std::string& name) { return name == ".besedka-switch"; }

// The next program on the folder after a kill: it takes the lock, and so
// finishes or clears what the killed one left. "" or why it failed.
std::string RunNextProgram(const TempDataFolder& folder, const Options& options) {
  const ProgramRun run = RunProgram(folder.path(), {options.data, "stats"}, "");
  if (run.status != 0) return "the next program failed: " + run.err;
  return "";
}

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

// Checks Base/ against its state before the run, once the next program has
// cleared what the run left. Returns "" or the first fault found.
std::string CheckFiles(const TempDataFolder& folder,
                       const std::map<std::string, std::string>& before, const Learned& learned,
                       bool* kb_changed) {
  std::map<std::string, std::string> after = folder.Snapshot();
  for (const auto& [name, bytes] : after) {
    if (IsTempFile(name) || IsSwitchJournal(name)) return name + ": left behind";
  }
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

// The run's learning turns (all but the first, which has no previous reply
// to answer) left the pools and the knowledge base as some of their steps,
// from the first on, would. "" or the fault.
std::string CheckTurnOrder(const TempDataFolder& folder, int run, int turns) {
  FileRows pools, more, words;
  LoadRows(folder.Read("Base/W1.Dat"), &pools);
  LoadRows(folder.Read("Base/W2.Dat"), &more);
  pools.insert(pools.end(), more.begin(), more.end());
  LoadRows(folder.Read("Base/Words.Dat"), &words);
  std::vector<LearningTurn> steps;
  for (int j = 1; j <= turns; ++j) {
    const std::string numbers = std::to_string(run) + " " + std::to_string(j) + ".";
    steps.push_back({W("Реплика ") + numbers, W("РЕПЛИКА ") + numbers});
  }
  const std::string fault = CheckTurnsInOrder(pools, words, steps);
  return fault.empty() ? fault : "the turns' steps out of order: " + fault;
}

// The besedka-data commands that write, each killed at random moments on a
// folder set back to the same start before every run.
class DataKills {
 public:
  explicit DataKills(const Options& options) : options_(options) {
    folder_.Fill(options.rows);
    start_ = folder_.Snapshot();
    other_.Fill(0);
    std::string words = W("Заголовок: вопрос^ответ;ответ;") + "\r\n";
    for (int i = 0; i < 200; ++i) {
      words += W("ДРУГОЙ ") + std::to_string(i) + ".^" + W("Иное ") + std::to_string(i) + ".;\r\n";
    }
    other_.Write("Base/Words.Dat", words);
    other_.Write("Base/W1.Dat", W("Кто здесь?") + "\r\n");
    other_.Write("Base/W2.Dat", W("Другое дело.") + "\r\n");
    RunProgram(other_.path(), {options.data, "backup", other_.PathOf("backup.txt")}, "");
    other_.Write("import.txt", "one\ntwo\nthree\n");
    commands_ = {
        {"merge", {"merge", other_.path()}, {}, {}},
        {"restore", {"--force", "restore", other_.PathOf("backup.txt")}, {}, {}},
        {"forget-row", {"forget-row", "5"}, {}, {}},
        {"import",
         {"import", other_.PathOf("import.txt"), folder_.PathOf("Base/Pause.Dat")},
         {},
         {}},
    };
    // Each once whole: what it leaves, and how long it takes.
    for (Command& command : commands_) {
      Reset();
      const Clock::time_point started = Clock::now();
      const ProgramRun run = RunProgram(folder_.path(), Args(command), "");
      command.took = std::chrono::duration_cast<microseconds>(Clock::now() - started);
      if (run.status != 0) setup_fault_ = command.name + " failed: " + run.err;
      command.result = folder_.Snapshot();
    }
  }

  const std::string& setup_fault() const { return setup_fault_; }

  // One killed run of a random command; "" or what is wrong.
  std::string RunOne(std::mt19937_64* random, Stats* stats) {
    Command& command = commands_[std::uniform_int_distribution<size_t>(0, 3)(*random)];
    Reset();
    ChildProcess child(Args(command), folder_.path());
    std::uniform_int_distribution<int64_t> moment(0, command.took.count() * 6 / 5);
    std::this_thread::sleep_for(microseconds(moment(*random)));
    child.Kill();
    const int status = child.Wait(std::chrono::seconds(60));
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++stats->kills;
      ++stats->data_kills;
      ++stats->data_kills_by_command[command.name];
    }
    for (const auto& [name, bytes] : folder_.Snapshot()) {
      stats->leftover_temp_files += IsTempFile(name);
    }
    if (std::string fault = RunNextProgram(folder_, options_); !fault.empty()) return fault;
    const std::map<std::string, std::string> after = folder_.Snapshot();
    int old_files = 0, new_files = 0, changed = 0;
    for (const std::string& name : Names(after, command.result)) {
      const std::string now = Get(after, name), old = Get(start_, name),
                        whole = Get(command.result, name);
      if (IsTempFile(name) || IsSwitchJournal(name))
        return command.name + ": " + name + " left behind";
      if (now != old && now != whole) return command.name + ": " + name + " is neither old nor new";
      if (old == whole) continue;
      ++changed;
      old_files += now == old;
      new_files += now == whole;
    }
    if (old_files != changed && new_files != changed) {
      return command.name + ": a mixed set, " + std::to_string(old_files) + " old and " +
             std::to_string(new_files) + " new files";
    }
    if (command.name == "merge") {
      RunProgram(folder_.path(), Args(command), "");
      if (folder_.Snapshot() != command.result) return "merge run again gives another result";
    }
    return "";
  }

 private:
  struct Command {
    std::string name;
    std::vector<std::string> args;
    std::map<std::string, std::string> result;
    microseconds took{0};
  };

  std::vector<std::string> Args(const Command& command) const {
    std::vector<std::string> args = {options_.data};
    // import names its file by its path, and takes no --dir.
    if (command.name != "import") args.insert(args.end(), {"--dir", folder_.path()});
    args.insert(args.end(), command.args.begin(), command.args.end());
    return args;
  }

  static std::string Get(const std::map<std::string, std::string>& files, const std::string& name) {
    const auto found = files.find(name);
    return found == files.end() ? std::string("(none)") : found->second;
  }

  static std::set<std::string> Names(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : a) names.insert(name);
    for (const auto& [name, bytes] : b) names.insert(name);
    return names;
  }

  // Base/ as at the start, and no folder of old files beside it.
  void Reset() {
    std::filesystem::remove_all(folder_.PathOf("Base"));
    std::filesystem::create_directory(folder_.PathOf("Base"));
    for (const auto& [name, bytes] : start_) folder_.Write("Base/" + name, bytes);
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      if (entry.path().filename().string().starts_with("Base.bak-")) {
        std::filesystem::remove_all(entry.path());
      }
    }
  }

  const Options& options_;
  TempDataFolder folder_;
  TempDataFolder other_;
  std::map<std::string, std::string> start_;
  std::vector<Command> commands_;
  std::string setup_fault_;
};

// Whether the knowledge base holds the phrase `j` of run `run`, in any case.
bool HoldsPhrase(const std::string& words_bytes, int run, int j) {
  FileRows rows;
  LoadRows(words_bytes, &rows);
  const std::string numbers = " " + std::to_string(run) + " " + std::to_string(j) + ".";
  for (const std::string& row : rows) {
    if (row.find(W("Реплика") + numbers) != row.npos ||
        row.find(W("РЕПЛИКА") + numbers) != row.npos) {
      return true;
    }
  }
  return false;
}

int Run(const Options& options) {
  std::printf("crash test: %d kills, %d rows, %d turns a run, seed %llu\n", options.kills,
              options.rows, options.turns, static_cast<unsigned long long>(options.seed));
  std::mt19937_64 random(options.seed);
  TempDataFolder folder;
  folder.Fill(options.rows);
  Stats stats;
  DataKills data_kills(options);
  if (!data_kills.setup_fault().empty()) {
    std::printf("FAILED: %s\n", data_kills.setup_fault().c_str());
    return 1;
  }
  const Clock::time_point start = Clock::now();
  // The kills fall anywhere in a run's learning turns and exit. Their span
  // is taken as a multiple of the run's start (up to the first reply), which
  // follows the load of the machine and the growing files; the multiple is
  // the median of the first runs, which are not killed.
  std::vector<double> calibration;
  double ratio = 0;
  microseconds span(0);
  constexpr int kCalibrationRuns = 5;

  int reported = 0;
  while (stats.kills < options.kills) {
    // A long run tells how far it has come, so that one stopped early still
    // says what it proved.
    if (stats.kills >= reported + 250) {
      reported = stats.kills;
      std::printf("so far: %d kills (%d of besedka-data), no fault, %.0f s\n", stats.kills,
                  stats.data_kills, std::chrono::duration<double>(Clock::now() - start).count());
    }
    const int run = stats.runs++;
    if (run >= kCalibrationRuns && run % 2 == 1) {
      if (const std::string fault = data_kills.RunOne(&random, &stats); !fault.empty()) {
        std::printf("FAILED in run %d (besedka-data): %s\n", run, fault.c_str());
        return 1;
      }
      continue;
    }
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
    int temp_files = 0;
    for (const auto& [name, bytes] : folder.Snapshot()) temp_files += IsTempFile(name);
    stats.leftover_temp_files += temp_files;
    if (temp_files > 0) ++stats.kills_mid_save;
    if (fault.empty()) fault = RunNextProgram(folder, options);
    bool kb_changed = false;
    if (fault.empty()) fault = CheckFiles(folder, before, learned, &kb_changed);
    if (fault.empty()) fault = CheckTurnOrder(folder, run, options.turns);
    // Every turn whose reply was written out was learned for good (the
    // first only ends the start-up).
    const size_t replies = std::min<size_t>(LinesOf(child.out()).size(), options.turns + 1);
    const std::string words = folder.Read("Base/Words.Dat");
    for (size_t j = 1; fault.empty() && j < replies; ++j) {
      if (!HoldsPhrase(words, run, static_cast<int>(j))) {
        ++stats.lost_turns;
        fault = "turn " + std::to_string(j) + " was answered and is not in Words.Dat";
      }
    }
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
      "passed: %d runs, %d killed (%d of besedka-cli, %d after the knowledge base had changed, %d "
      "in the middle of a save; %d of besedka-data: %d merge, %d restore, %d forget-row, %d "
      "import), %d temporary files left and cleared by the next program, 0 lost turns, 0 mixed "
      "sets, last kill window %lld us, %.1f s\n",
      stats.runs, stats.kills, stats.kills - stats.data_kills, stats.kills_after_kb_change,
      stats.kills_mid_save, stats.data_kills, stats.data_kills_by_command["merge"],
      stats.data_kills_by_command["restore"], stats.data_kills_by_command["forget-row"],
      stats.data_kills_by_command["import"], stats.leftover_temp_files,
      static_cast<long long>(span.count()), seconds);
  return 0;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  // Lines as they come, also into a file: a long run is watched as it goes.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  besedka::Options options;
  options.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  if (!besedka::ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: %s [--kills N] [--power-cuts N] [--rows N] [--turns N] [--seed N] "
                 "[--cli PATH] [--data PATH]\n",
                 argv[0]);
    return 2;
  }
  // Power cuts alone unless kills are asked for too; the kills' summary last.
  if (options.power_cuts > 0) {
    std::printf("power cuts, seed %llu\n", static_cast<unsigned long long>(options.seed));
    const int status = besedka::RunPowerCuts(options.power_cuts, options.seed);
    if (status != 0 || !options.kills_given) return status;
  }
  return besedka::Run(options);
}
