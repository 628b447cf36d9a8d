#include "reliability/power_cuts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli/data/data_command.h"
#include "cli/data/knowledge_rows.h"
#include "conversation/conversation.h"
#include "conversation/error_report.h"
#include "engine/data_files.h"
#include "formats/line_list_file.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/file_error.h"
#include "platform/random.h"
#include "reliability/data_check.h"
#include "reliability/power_cut_ops.h"
#include "selfdialogue/self_dialogue.h"
#include "store/file_set.h"
#include "store/real_disk.h"
#include "testing/fake_clock.h"
#include "testing/recording_error_sink.h"
#include "testing/temp_data_folder.h"
#include "testing/text.h"

namespace besedka {

// The data commands print their report; here nobody reads it. Nor do they
// read standard input here (no "-" is given): the program defines both.
void Print(std::string_view) {}
std::string ReadStandardInput() { return std::string(); }

namespace {

namespace fs = std::filesystem;

// Enough rows that the knowledge base, saved as RTF, is larger than a save's
// part (512 KB): RealDisk keeps its image, and the later saves of a run
// copy its unchanged blocks.
constexpr int kRows = 10000;
constexpr int kTurns = 4;

// A whole folder's files, path relative to it -> bytes.
using Files = std::map<std::string, std::string>;

Files SnapshotOf(const std::string& root) {
  Files files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[entry.path().lexically_relative(root).string()] = ReadBytes(entry.path().string());
    }
  }
  return files;
}

void Restore(const std::string& root, const Files& files) {
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) fs::remove_all(entry);
  for (const auto& [name, bytes] : files) {
    fs::create_directories(fs::path(root + "/" + name).parent_path());
    std::FILE* out = std::fopen((root + "/" + name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
}

std::string Phrase(int j) { return Utf8ToCp1251("реплика " + std::to_string(j)).text; }

// What a scenario did before the cut, for the checks after it.
struct Outcome {
  std::vector<int> shown;  // turns whose reply was shown
};

struct Scenario {
  const char* name;
  // Runs the writer in `root`; fills what it showed.
  std::function<void(const std::string& root, Outcome* outcome)> run;
  // Files (relative to the root) to be all old or all new together.
  std::vector<std::string> set = {};
  // Run again after the cut, it must leave what one whole run leaves.
  bool again = false;
  // Replacing the set, it keeps the old files in a folder Base.bak-*, as
  // every besedka-data command that changes files does.
  bool keeps_old = false;
  // Its learning turns must leave the pools and the knowledge base as some
  // of their steps, from the first on, would.
  bool learns_in_order = false;
  // Its later saves copy the unchanged blocks of the file saved before: at
  // least those at its start, or also those after a row that changed.
  enum class Copies { kNothing, kFromTheStart, kAroundARow };
  Copies copies = Copies::kNothing;
  // Files outside Base/ and D/ (relative to the root) it writes: each must be
  // absent or a whole version of itself.
  std::vector<std::string> outputs = {};
};

// A question whose one answer is the question of a row in the middle of the
// knowledge base: the turn after it adds an answer to that row, which moves
// to the end, and the save copies the blocks before and after it.
constexpr std::string_view kEcho = "Эхо.";
constexpr std::string_view kEchoRow = "ЭХО.^Строка 05000.;";

// Learning turns; with `echo`, the third phrase is kEcho, after a turn whose
// save has made the image of the knowledge base.
void Turns(const std::string& root, bool exchange, bool echo, Outcome* outcome) {
  RealDisk disk(root);
  FakeClock clock;
  Random random(7);
  Conversation conversation(&disk, &clock, &random);
  RecordingErrorSink errors;
  SelfDialogue self(&conversation, &disk, &errors);
  try {
    conversation.LoadKnowledgeBase();
    if (exchange) {
      self.SwitchToCpuCpu();
      self.set_exchange_path("D:\\Txt.Dat");
    }
    for (int j = 0; j < kTurns; ++j) {
      const std::string phrase = echo && j == 2 ? W(kEcho) : Phrase(j);
      if (exchange) {
        conversation.SetSelfDialogueText(phrase);
        self.Send("");
      } else {
        conversation.Send(phrase);
      }
      // Here a flush can fail only because the power went: the reply that
      // follows is shown to nobody.
      if (!disk.TakeUnconfirmedSaves().empty()) return;
      outcome->shown.push_back(j);
    }
    conversation.Exit();
  } catch (const FileError&) {
    // The power went: the program shows an error, nobody sees it.
  }
}

void DataCommand(int (*command)(const Invocation&), std::vector<std::string> args,
                 const std::string& root, bool force = false) {
  try {
    command(Invocation{std::move(args), root, force});
  } catch (const Failure&) {
  }
}

struct Fixture {
  TempDataFolder folder;  // the data cut over
  TempDataFolder other;   // another installation, for merge and restore
  std::string backup;     // a backup of `other`
  std::string text;       // a text file to import
  std::string lessons;    // conversations to teach
  Files start;
};

void MakeFixture(Fixture* f) {
  f->folder.Fill(kRows);
  // Rows asking a question asked before, for tidy to fold, and the echo.
  f->folder.Write("Base/Words.Dat",
                  f->folder.Read("Base/Words.Dat") + W("СТРОКА 00003.^Ещё ответ.;") + "\r\n" +
                      W("СТРОКА 00004.^Ответ 4.;Другой.;") + "\r\n" + W(kEchoRow) + "\r\n");
  fs::create_directories(f->folder.PathOf("D"));
  f->folder.Write("D/Txt.Dat", W("Привет.") + "\r\n");
  // A copy an earlier command kept, for undo to put back.
  fs::create_directories(f->folder.PathOf("Base.bak-20261201-120000"));
  f->folder.Write("Base.bak-20261201-120000/Words.Dat",
                  W("Заголовок") + "\r\n" + W("СТАРОЕ.^Ответ.;") + "\r\n");
  f->start = SnapshotOf(f->folder.path());
  f->other.Fill(0);
  std::string words = W("Заголовок: вопрос^ответ;ответ;") + "\r\n";
  for (int i = 0; i < 40; ++i) {
    words += W("ДРУГОЙ ") + std::to_string(i) + ".^" + W("Иное ") + std::to_string(i) + ".;\r\n";
  }
  f->other.Write("Base/Words.Dat", words);
  f->other.Write("Base/W1.Dat", W("Кто здесь?") + "\r\n");
  f->other.Write("Base/W2.Dat", W("Другое дело.") + "\r\n");
  f->backup = f->other.PathOf("backup.txt");
  DataCommand(BackupCommand, {f->backup}, f->other.path());
  f->text = f->other.PathOf("import.txt");
  f->other.Write("import.txt", "one\ntwo\nthree\n");
  f->lessons = f->other.PathOf("lessons.txt");
  f->other.Write("lessons.txt", "Как дела?\nХорошо.\nА у тебя?\n\nЧто нового?\nНичего.\n");
}

std::vector<Scenario> Scenarios(const Fixture& f) {
  std::vector<std::string> restored;
  for (const auto& [name, bytes] : SnapshotOf(f.other.PathOf("Base"))) {
    restored.push_back("Base/" + name);
  }
  const std::vector<std::string> learned = {"Base/Words.Dat", "Base/W1.Dat", "Base/W2.Dat"};
  return {
      {.name = "turns",
       .run = [](const std::string& root, Outcome* o) { Turns(root, false, false, o); },
       .learns_in_order = true,
       .copies = Scenario::Copies::kFromTheStart},
      {.name = "exchange",
       .run = [](const std::string& root, Outcome* o) { Turns(root, true, false, o); },
       .copies = Scenario::Copies::kFromTheStart},
      {.name = "turns moving a row",
       .run = [](const std::string& root, Outcome* o) { Turns(root, false, true, o); },
       .copies = Scenario::Copies::kAroundARow},
      {.name = "merge",
       .run = [&f](const std::string& root,
                   Outcome*) { DataCommand(MergeCommand, {f.other.path()}, root); },
       .set = learned,
       .again = true,
       .keeps_old = true},
      {.name = "restore",
       .run = [&f](const std::string& root,
                   Outcome*) { DataCommand(RestoreCommand, {f.backup}, root, true); },
       .set = restored,
       .keeps_old = true},
      {.name = "forget-row",
       .run = [](const std::string& root, Outcome*) { DataCommand(ForgetRowCommand, {"5"}, root); },
       .set = {"Base/Words.Dat"},
       .keeps_old = true},
      {.name = "forget-answer",
       .run =
           [](const std::string& root, Outcome*) {
             DataCommand(ForgetAnswerCommand, {"5", "Ответ 4."}, root);
           },
       .set = {"Base/Words.Dat"},
       .keeps_old = true},
      {.name = "import",
       .run =
           [&f](const std::string& root, Outcome*) {
             DataCommand(ImportCommand, {f.text, root + "/Base/Pause.Dat"}, root);
           },
       .set = {"Base/Pause.Dat"},
       .keeps_old = true},
      {.name = "teach",
       .run = [&f](const std::string& root,
                   Outcome*) { DataCommand(TeachCommand, {f.lessons}, root); },
       .set = learned,
       .keeps_old = true},
      {.name = "tidy",
       .run = [](const std::string& root, Outcome*) { DataCommand(TidyCommand, {}, root); },
       .set = {"Base/Words.Dat"},
       .keeps_old = true},
      {.name = "undo",
       .run = [](const std::string& root, Outcome*) { DataCommand(UndoCommand, {}, root); },
       .set = {"Base/Words.Dat"},
       .keeps_old = true},
      {.name = "backup",
       .run = [](const std::string& root,
                 Outcome*) { DataCommand(BackupCommand, {root + "/backup.txt"}, root); },
       .outputs = {"backup.txt"}},
  };
}

struct Tally {
  int cuts = 0;
  int torn = 0;
  int lost = 0;
  int mixed = 0;
  int failed_start = 0;
};

void Fault(const char* scenario, int64_t step, const std::string& what) {
  std::printf("%s, cut at step %lld: %s\n", scenario, static_cast<long long>(step), what.c_str());
}

// A row of `words` holds the phrase of turn `turn`, in any letter case.
bool Learned(const std::vector<std::string>& words, int turn) {
  const std::string phrase = FoldCase(Phrase(turn));
  for (const std::string& row : words) {
    if (FoldCase(row).find(phrase) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> RowsOf(const std::string& bytes) {
  LineList rows;
  DecodeLineList(bytes, &rows);
  return rows.ToVector();
}

// The turns of Turns that learn: all but the first, which has no previous
// reply to answer.
std::vector<LearningTurn> LearningTurns() {
  std::vector<LearningTurn> turns;
  for (int j = 1; j < kTurns; ++j) {
    const std::string number = std::to_string(j) + ".";
    turns.push_back(
        {Utf8ToCp1251("Реплика " + number).text, Utf8ToCp1251("РЕПЛИКА " + number).text});
  }
  return turns;
}

bool IsTemp(const std::string& name) { return name.find(".tmp-") != std::string::npos; }

// What one cut is checked against, and where its faults are counted.
struct Cut {
  const Scenario& scenario;
  int64_t step;
  const std::string& root;
  PowerCutOps* ops;
  const Files& finished;  // what the scenario leaves when nothing cuts it
  Tally* tally;

  void Fail(int Tally::*count, const std::string& what) const {
    ++(tally->*count);
    Fault(scenario.name, step, what);
  }
};

// Under the lock (which finishes or undoes a cut-off switch): no temporary
// file or journal is left, and every file is a whole version of itself that
// loads.
void CheckEveryFileWhole(const Cut& cut, RealDisk* disk) {
  DataLock lock(disk);
  for (const auto& [name, bytes] : SnapshotOf(cut.root)) {
    const bool in_base = name.starts_with("Base/") && name.find('/', 5) == std::string::npos;
    if (!in_base && name != "D/Txt.Dat") continue;
    if (IsTemp(name) || name == "Base/" + std::string(kSwitchJournalName)) {
      cut.Fail(&Tally::torn, name + " was left behind");
      continue;
    }
    const std::vector<std::string>& versions = cut.ops->VersionsOf(name);
    if (std::find(versions.begin(), versions.end(), bytes) == versions.end()) {
      cut.Fail(&Tally::torn, name + " is no whole version of itself");
    }
    LineList rows;
    try {
      disk->Load(in_base ? "Base\\" + name.substr(5) : "D:\\Txt.Dat", &rows);
    } catch (const FileError& e) {
      cut.Fail(&Tally::torn, name + ": " + e.what());
    }
  }
}

// Each file the scenario writes outside the data is absent or whole.
void CheckOutputsWhole(const Cut& cut, const Files& now) {
  for (const std::string& name : cut.scenario.outputs) {
    const auto found = now.find(name);
    if (found == now.end()) continue;
    const std::vector<std::string>& versions = cut.ops->VersionsOf(name);
    if (std::find(versions.begin(), versions.end(), found->second) == versions.end()) {
      cut.Fail(&Tally::torn, name + " is no whole version of itself");
    }
  }
}

// The pools and the knowledge base are as some of the turns' steps, from the
// first on, would leave them.
void CheckLearnedInOrder(const Cut& cut, const Files& now) {
  const auto rows_of = [&now](const std::string& name) {
    return now.count(name) != 0 ? RowsOf(now.at(name)) : std::vector<std::string>();
  };
  std::vector<std::string> pools = rows_of("Base/W1.Dat");
  for (std::string& row : rows_of("Base/W2.Dat")) pools.push_back(std::move(row));
  const std::string fault = CheckTurnsInOrder(pools, rows_of("Base/Words.Dat"), LearningTurns());
  if (!fault.empty()) cut.Fail(&Tally::mixed, "the turns' steps out of order: " + fault);
}

// The set is all old or all new; true when it is the new one.
bool CheckSetWhole(const Cut& cut, const Files& now) {
  int old_count = 0, new_count = 0;
  for (const std::string& name : cut.scenario.set) {
    const auto found = now.find(name);
    const std::string bytes = found == now.end() ? "" : found->second;
    const auto was = cut.ops->VersionsOf(name);
    old_count += !was.empty() && bytes == was.front();
    new_count += cut.finished.count(name) != 0 && bytes == cut.finished.at(name);
  }
  const int size = static_cast<int>(cut.scenario.set.size());
  if (old_count != size && new_count != size) {
    cut.Fail(&Tally::mixed, "a mixed set: " + std::to_string(old_count) + " old, " +
                                std::to_string(new_count) + " new of " + std::to_string(size));
  }
  return new_count == size && old_count != size;
}

// A command that replaced the files has kept the old ones beside them: one
// of the kept copies (there may be older ones) holds them all.
void CheckOldFilesKept(const Cut& cut) {
  bool kept = false;
  for (const fs::directory_entry& entry : fs::directory_iterator(cut.root)) {
    if (!entry.path().filename().string().starts_with("Base.bak-")) continue;
    bool all = true;
    for (const std::string& name : cut.scenario.set) {
      const auto was = cut.ops->VersionsOf(name);
      if (was.empty()) continue;
      const std::string copy = entry.path().string() + "/" + name.substr(5);
      if (ReadBytes(copy) != was.front()) all = false;
    }
    kept |= all;
  }
  if (!kept) cut.Fail(&Tally::lost, "the old files were replaced and not kept");
}

// Run again after the cut, the scenario leaves what one whole run leaves.
void CheckAgainAsOnce(const Cut& cut) {
  Outcome ignored;
  cut.scenario.run(cut.root, &ignored);
  const Files after = SnapshotOf(cut.root);
  for (const std::string& name : cut.scenario.set) {
    if (after.count(name) != cut.finished.count(name) ||
        (after.count(name) != 0 && after.at(name) != cut.finished.at(name))) {
      cut.Fail(&Tally::mixed, name + " differs from what one whole run leaves");
    }
  }
}

// The next program starts and talks, and every turn whose reply was shown
// is in the knowledge base, as far as a whole run learns it.
void CheckNextStart(const Cut& cut, RealDisk* disk, const Outcome& outcome) {
  FakeClock clock;
  Random random(11);
  Conversation conversation(disk, &clock, &random);
  LineList words;
  try {
    conversation.LoadKnowledgeBase();
    disk->Load("Base\\Words.Dat", &words);
    conversation.Send(Phrase(99));
  } catch (const FileError& e) {
    cut.Fail(&Tally::failed_start, std::string("the next start failed: ") + e.what());
  }
  const std::vector<std::string> learned =
      RowsOf(cut.finished.count("Base/Words.Dat") != 0 ? cut.finished.at("Base/Words.Dat")
                                                       : std::string());
  for (int j : outcome.shown) {
    if (Learned(learned, j) && !Learned(words.ToVector(), j)) {
      cut.Fail(&Tally::lost, "turn " + std::to_string(j) + " was shown and is lost");
    }
  }
}

// The next program on the folder after the cut: takes the lock (finishing
// or undoing what was cut off), then every file must load and be a whole
// version of itself, the set whole, every shown turn learned. The checks
// come in the order the next programs meet the folder.
void CheckAfterCut(const Scenario& scenario, int64_t step, const std::string& root,
                   PowerCutOps* ops, const Outcome& outcome, const Files& finished, Tally* tally) {
  const Cut cut{scenario, step, root, ops, finished, tally};
  RealDisk disk(root);
  CheckEveryFileWhole(cut, &disk);
  const Files now = SnapshotOf(root);
  CheckOutputsWhole(cut, now);
  if (scenario.learns_in_order) CheckLearnedInOrder(cut, now);
  const bool new_set = !scenario.set.empty() && CheckSetWhole(cut, now);
  if (scenario.keeps_old && new_set) CheckOldFilesKept(cut);
  if (scenario.again) CheckAgainAsOnce(cut);
  CheckNextStart(cut, &disk, outcome);
}

}  // namespace

int RunPowerCuts(int cuts, uint64_t seed) {
  std::mt19937_64 random(seed);
  Fixture fixture;
  MakeFixture(&fixture);
  const std::string root = fixture.folder.path();
  const std::vector<Scenario> scenarios = Scenarios(fixture);
  // Each scenario once without a cut: its steps, and what it leaves. One
  // that writes nothing, or does not reach the copy it is there for, would
  // prove nothing.
  std::vector<int64_t> steps;
  std::vector<Files> finished;
  int idle = 0;
  for (const Scenario& scenario : scenarios) {
    Restore(root, fixture.start);
    PowerCutOps ops(root, -1);
    SetFileOpsForTesting(&ops);
    Outcome outcome;
    scenario.run(root, &outcome);
    SetFileOpsForTesting(nullptr);
    steps.push_back(ops.steps());
    finished.push_back(SnapshotOf(root));
    std::printf("%s: %lld steps, %zu turns shown, %llu KB copied (%llu KB in the kernel)\n",
                scenario.name, static_cast<long long>(ops.steps()), outcome.shown.size(),
                static_cast<unsigned long long>(ops.copy_asked() >> 10),
                static_cast<unsigned long long>(ops.copied_in_kernel() >> 10));
    if (finished.back() == fixture.start) {
      std::printf("%s changed nothing\n", scenario.name);
      ++idle;
    }
    const bool copied = scenario.copies == Scenario::Copies::kAroundARow
                            ? ops.copy_asked_within() > 0
                            : ops.copy_asked() > 0;
    if (scenario.copies != Scenario::Copies::kNothing && !copied) {
      std::printf("%s copied no block of a file saved before\n", scenario.name);
      ++idle;
    }
  }
  Tally tally;
  std::vector<int> cuts_of(scenarios.size());
  int damaged_blocks = 0;
  for (int i = 0; i < cuts; ++i) {
    const size_t which = std::uniform_int_distribution<size_t>(0, scenarios.size() - 1)(random);
    const int64_t step = std::uniform_int_distribution<int64_t>(0, steps[which])(random);
    const auto damage = std::bernoulli_distribution(0.5)(random) ? PowerCutOps::Damage::kBlocks
                                                                 : PowerCutOps::Damage::kPrefix;
    damaged_blocks += damage == PowerCutOps::Damage::kBlocks;
    ++cuts_of[which];
    Restore(root, fixture.start);
    PowerCutOps ops(root, step);
    SetFileOpsForTesting(&ops);
    Outcome outcome;
    scenarios[which].run(root, &outcome);
    SetFileOpsForTesting(nullptr);
    ops.LeaveAsAfterCut(&random, damage);
    ++tally.cuts;
    CheckAfterCut(scenarios[which], step, root, &ops, outcome, finished[which], &tally);
  }
  std::string spread;
  for (size_t i = 0; i < scenarios.size(); ++i) {
    spread += (i == 0 ? "" : ", ") + std::to_string(cuts_of[i]) + " " + scenarios[i].name;
  }
  std::printf("cuts: %s\n", spread.c_str());
  std::printf("bytes not flushed: a prefix kept in %d cuts, blocks damaged in %d\n",
              tally.cuts - damaged_blocks, damaged_blocks);
  std::printf("%d power cuts: %d torn files, %d lost turns\n", tally.cuts,
              tally.torn + tally.mixed + tally.failed_start, tally.lost);
  return idle + tally.torn + tally.mixed + tally.failed_start + tally.lost == 0 ? 0 : 1;
}

}  // namespace besedka
