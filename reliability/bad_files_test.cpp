// Damaged, missing and odd data files, end to end: besedka-cli in a folder
// of its own must name the failing file, keep running and write nothing over
// a file it could not read; a file it can read loses no row when saved.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "reliability/cli_program.h"
#include "reliability/data_check.h"
#include "testing/temp_data_folder.h"
#include "testing/text.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Two turns (the second one learns: a pool row, a question row), then the
// end of input, which writes the log.
constexpr char kTwoTurns[] = "привет мир\nнечто новое\n";

// besedka-cli names the file as it is typed, and why it failed.
std::string CannotRead(const std::string& name, const std::string& reason) {
  return "Cannot read Base/" + name + ": " + reason + ".";
}
std::string CannotSave(const std::string& name, const std::string& reason = "") {
  return "Cannot save Base/" + name + (reason.empty() ? "" : ": " + reason) + ".";
}
// The knowledge base fails at start-up, in both turns and at the exit
// (which spells it Words.dat).
std::vector<std::string> EveryWordsLoadFails(const std::string& reason) {
  const std::string message = CannotRead("Words.Dat", reason);
  return {message, message, message, CannotRead("Words.dat", reason)};
}
std::vector<std::string> BothStatementLoadsFail(const std::string& reason) {
  return {CannotRead("W2.Dat", reason), CannotRead("W2.Dat", reason)};
}
const std::string kMissing = "there is no such file";
const std::string kFolder = "it is a folder";
const std::string kDenied = "permission denied";
const std::string kNotText = "it is neither RTF nor text";

struct Case {
  const char* name;
  std::function<void(TempDataFolder&)> damage;
  std::vector<std::string> errors;  // standard error, line by line
  size_t replies;                   // lines of standard output that are not empty
  int status;
  std::set<std::string> may_change;  // the other files keep every byte
  // Runs as another user, for whom mode bits count (they do not for root).
  bool unprivileged = false;
  // More checks on the files before and after.
  std::function<void(const Files&, const Files&)> verify = nullptr;
  // A disk that takes no file bigger than this.
  std::optional<size_t> disk_space = std::nullopt;
};

// A small Base/ whose pools are one row each, so that a run goes one way
// only: the reply "Ясно." holds no "?", so the learning goes to W2.Dat.
void Prepare(TempDataFolder* folder) {
  folder->Fill(20);
  folder->Write("Base/W2.Dat", W("Ясно.\r\n"));
  folder->Write("Base/W1.Dat", W("Что-что?\r\n"));
}

void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  TempDataFolder folder;
  Prepare(&folder);
  c.damage(folder);
  ChildLimits limits;
  if (c.unprivileged && geteuid() == 0) limits.as_user = 65534;  // nobody
  limits.file_size = c.disk_space;
  const Files before = folder.Snapshot();
  const CliRun run =
      RunCli(folder.path(), kTwoTurns, {.limits = limits, .timeout = std::chrono::seconds(20)});
  ASSERT_FALSE(run.hung) << "the program hung";
  EXPECT_EQ(run.status, c.status);
  // One line a phrase; a turn that failed answers with an empty one.
  EXPECT_EQ(run.out.size(), 2u);
  EXPECT_EQ(
      static_cast<size_t>(std::count_if(run.out.begin(), run.out.end(),
                                        [](const std::string& line) { return !line.empty(); })),
      c.replies);
  std::string expected_errors;
  for (const std::string& line : c.errors) expected_errors += line + "\n";
  EXPECT_EQ(run.err, expected_errors);
  const Files after = folder.Snapshot();
  for (const auto& [name, bytes] : after) EXPECT_TRUE(before.count(name)) << "new file " << name;
  for (const auto& [name, bytes] : before) {
    if (c.may_change.count(name)) continue;
    EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name << " changed";
  }
  if (c.verify) c.verify(before, after);
}

// Case helpers.
std::function<void(TempDataFolder&)> Remove(const std::string& name) {
  return [name](TempDataFolder& folder) { fs::remove(folder.PathOf("Base/" + name)); };
}
std::function<void(TempDataFolder&)> MakeFolder(const std::string& name) {
  return [name](TempDataFolder& folder) {
    fs::remove(folder.PathOf("Base/" + name));
    fs::create_directory(folder.PathOf("Base/" + name));
  };
}
std::function<void(TempDataFolder&)> Put(const std::string& name, const std::string& bytes) {
  return [name, bytes](TempDataFolder& folder) { folder.Write("Base/" + name, bytes); };
}
// Opens the folder to the other user, then restricts `name` ("" for Base/).
std::function<void(TempDataFolder&)> Restrict(const std::string& name, mode_t mode) {
  return [name, mode](TempDataFolder& folder) {
    folder.OpenToEveryone();
    ASSERT_EQ(chmod(folder.PathOf("Base/" + name).c_str(), mode), 0);
  };
}

// The knowledge base was saved whole and kept every row it had.
void KeptEveryRow(const Files& before, const Files& after) {
  FileRows old_rows, rows;
  ASSERT_EQ(LoadRows(before.at("Words.Dat"), &old_rows), "");
  ASSERT_EQ(CheckWholeSave(after.at("Words.Dat"), &rows), "");
  Learned learned;
  learned.phrases = {W("Нечто новое.")};
  learned.questions = {W("НЕЧТО НОВОЕ.")};
  EXPECT_EQ(CheckKnowledgeBaseGrowth(old_rows, rows, learned), "");
  EXPECT_EQ(rows.size(), old_rows.size() + 1);
}

const std::set<std::string> kLearned = {"Words.Dat", "W2.Dat", "Log.Tavrin"};

TEST(BadFilesTest, HealthyFolderLearnsWithoutComplaint) {
  Check({"healthy", [](TempDataFolder&) {}, {}, 2, 0, kLearned, false, KeptEveryRow});
}

TEST(BadFilesTest, MissingFilesAndThingsInTheirPlace) {
  const Case cases[] = {
      {"no Words.Dat", Remove("Words.Dat"), EveryWordsLoadFails(kMissing), 0, 1, {}},
      {"Words.Dat a folder", MakeFolder("Words.Dat"), EveryWordsLoadFails(kFolder), 0, 1, {}},
      // Neither turn gets past its pool draw; the exit still logs.
      {"no W2.Dat", Remove("W2.Dat"), BothStatementLoadsFail(kMissing), 0, 0, {"Log.Tavrin"}},
      {"W2.Dat a folder",
       MakeFolder("W2.Dat"),
       BothStatementLoadsFail(kFolder),
       0,
       0,
       {"Log.Tavrin"}},
      // The log must exist before the first exit; the learning stays.
      {"no Log.Tavrin",
       Remove("Log.Tavrin"),
       {CannotRead("Log.Tavrin", kMissing)},
       2,
       1,
       {"Words.Dat", "W2.Dat"}},
      {"Log.Tavrin a folder",
       MakeFolder("Log.Tavrin"),
       {CannotRead("Log.Tavrin", kFolder)},
       2,
       1,
       {"Words.Dat", "W2.Dat"}},
      // Empty files are no error: the first learned row becomes row 0.
      {"empty Words.Dat", Put("Words.Dat", ""), {}, 2, 0, kLearned},
      // The empty pool's replies are empty lines.
      {"empty W2.Dat", Put("W2.Dat", ""), {}, 0, 0, {"Log.Tavrin"}},
  };
  for (const Case& c : cases) Check(c);
}

// A named pipe is no file: reading it must not wait for a writer that may
// never come.
TEST(BadFilesTest, NamedPipeInPlaceOfAFile) {
  Check({"Words.Dat a named pipe",
         [](TempDataFolder& folder) {
           fs::remove(folder.PathOf("Base/Words.Dat"));
           ASSERT_EQ(mkfifo(folder.PathOf("Base/Words.Dat").c_str(), 0644), 0);
         },
         EveryWordsLoadFails("it is not an ordinary file"),
         0,
         1,
         {}});
}

TEST(BadFilesTest, FilesAndFoldersThatCannotBeReadOrWritten) {
  const Case cases[] = {
      {"Words.Dat unreadable",
       Restrict("Words.Dat", 0200),
       EveryWordsLoadFails(kDenied),
       0,
       1,
       {},
       true},
      {"W2.Dat unreadable",
       Restrict("W2.Dat", 0200),
       BothStatementLoadsFail(kDenied),
       0,
       0,
       {"Log.Tavrin"},
       true},
      // The pool learning was saved before the knowledge base failed; it stays.
      {"Words.Dat read-only",
       Restrict("Words.Dat", 0444),
       {CannotSave("Words.Dat", "the file is read-only")},
       1,
       0,
       {"W2.Dat", "Log.Tavrin"}},
      {"Log.Tavrin read-only",
       Restrict("Log.Tavrin", 0444),
       {CannotSave("Log.Tavrin", "the file is read-only")},
       2,
       1,
       {"Words.Dat", "W2.Dat"}},
      // No file can be replaced in a read-only folder, and no temporary
      // file is left behind in it.
      {"Base read-only",
       Restrict("", 0555),
       {CannotSave("W2.Dat", kDenied), CannotSave("Log.Tavrin", kDenied)},
       1,
       1,
       {},
       true},
      // A full disk: no save gets through, and no half-written file stays.
      {"disk full",
       [](TempDataFolder&) {},
       {CannotSave("W2.Dat"), CannotSave("Log.Tavrin")},
       1,
       1,
       {},
       false,
       nullptr,
       64},
  };
  for (const Case& c : cases) Check(c);
}

// The start of an RTF document holding `utf8_rows`, as another program might
// leave it, followed by `tail` instead of its closing brace.
std::string Rtf(const std::vector<std::string>& utf8_rows, const std::string& tail) {
  std::string doc = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 ";
  for (const std::string& row : utf8_rows) {
    for (const unsigned char byte : W(row)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\'%02x", byte);
      doc += byte < 0x80 ? std::string(1, static_cast<char>(byte)) : escaped;
    }
    doc += "\\par\r\n";
  }
  return doc + tail;
}

TEST(BadFilesTest, DamagedContents) {
  const std::vector<std::string> rows = {"Заголовок", "ПРИВЕТ.^Привет!;", "ПОКА.^Пока."};
  const std::string whole = Rtf(rows, "}\r\n");
  const Case cases[] = {
      {"NUL bytes in Words.Dat",
       Put("Words.Dat", W("Заголовок\r\nПРИВЕТ.^") + '\0' + W("Привет!;\r\n")),
       EveryWordsLoadFails(kNotText),
       0,
       1,
       {}},
      {"NUL bytes in W2.Dat",
       Put("W2.Dat", std::string("\0\0\0\0", 4)),
       BothStatementLoadsFail(kNotText),
       0,
       0,
       {"Log.Tavrin"}},
      // A truncated or unbalanced RTF gives the rows it holds, and the next
      // save writes them back whole.
      {"truncated RTF",
       Put("Words.Dat", whole.substr(0, whole.size() - 16)),
       {},
       2,
       0,
       kLearned,
       false,
       KeptEveryRow},
      {"RTF without its closing braces",
       Put("Words.Dat", Rtf(rows, "{\\b {\\i ")),
       {},
       2,
       0,
       kLearned,
       false,
       KeptEveryRow},
      {"RTF with braces closed too often",
       Put("Words.Dat", Rtf(rows, "}}}}\\par}")),
       {},
       2,
       0,
       kLearned,
       false,
       KeptEveryRow},
      {"RTF cut inside a control word",
       Put("Words.Dat", Rtf(rows, "\\par\\'c")),
       {},
       2,
       0,
       kLearned,
       false,
       KeptEveryRow},
      {"RTF header only", Put("Words.Dat", "{\\rtf"), {}, 2, 0, kLearned},
      // Text from other editors: UTF-8 with a byte-order mark, lone CRs.
      {"UTF-8 with BOM",
       Put("Words.Dat", "\xEF\xBB\xBFЗаголовок\nПРИВЕТ.^Привет!;\n"),
       {},
       2,
       0,
       kLearned,
       false,
       KeptEveryRow},
      {"CR line ends",
       Put("Words.Dat", W("Заголовок\rПРИВЕТ.^Привет!;\rПОКА.^")),
       {},
       2,
       0,
       kLearned,
       false,
       KeptEveryRow},
  };
  for (const Case& c : cases) Check(c);
}

// Rows far longer than the window's buffers ever held (4096 characters)
// are kept whole: as a question, as an answer given as the reply, and in the
// log that records that reply. BESEDKA_BIG_TESTS=1 makes them 100 MB.
TEST(BadFilesTest, VeryLongRowsAreKeptWhole) {
  const size_t length = std::getenv("BESEDKA_BIG_TESTS") ? 100'000'000 : 8'000'000;
  std::string long_question(length, 'q');
  for (size_t i = 0; i < length; i += 7) long_question[i] = W("Ж")[0];
  std::string long_answer(length, 'a');
  const std::string words = W("Заголовок\r\n") + long_question + ".^" + W("Ответ.;\r\n") +
                            W("ПРИВЕТ МИР^") + long_answer + ";\r\n";
  Check({"long rows",
         Put("Words.Dat", words),
         {},
         2,
         0,
         kLearned,
         false,
         [&](const Files& before, const Files& after) {
           KeptEveryRow(before, after);
           FileRows log;
           ASSERT_EQ(LoadRows(after.at("Log.Tavrin"), &log), "");
           EXPECT_EQ(std::count(log.begin(), log.end(), "CPU:     " + long_answer), 1);
         }});
}

// A file of a gigabyte, mostly a hole: "Failed to Load Stream" (it holds NUL
// bytes), untouched. Opt-in (BESEDKA_BIG_TESTS=1), as it takes a while.
TEST(BadFilesTest, GigabyteFile) {
  if (!std::getenv("BESEDKA_BIG_TESTS")) GTEST_SKIP() << "set BESEDKA_BIG_TESTS=1";
  Check({"1 GB Words.Dat",
         [](TempDataFolder& folder) {
           folder.Write("Base/Words.Dat", W("Заголовок\r\nПРИВЕТ.^Привет!;\r\n"));
           fs::resize_file(folder.PathOf("Base/Words.Dat"), 1ull << 30);
         },
         EveryWordsLoadFails(kNotText),
         0,
         1,
         {}});
}

}  // namespace
}  // namespace besedka
