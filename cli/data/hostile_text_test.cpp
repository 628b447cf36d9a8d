// Text from outside that enters the knowledge base (teach, merge, import),
// built to hurt: endless input, broken encodings, control characters.
#include <unistd.h>

#include "cli/data/data_care_fixture.h"
#include "testing/text.h"

namespace besedka {
namespace {

class HostileTextTest : public DataCareTest {
 protected:
  void SetUp() override {
    DataCareTest::SetUp();
    folder_.Fill(3);
  }
};

// Every command that takes text from standard input.
const std::vector<std::string> kFromStandardInput[] = {
    {"teach", "-"},
    {"merge", "-"},
    {"import", "-", "Base/X.Dat"},
};

// A line without end, and more lines than the memory holds, in a program
// allowed 32 MB of address space: a clear refusal, never an abort, and
// nothing changed.
TEST_F(HostileTextTest, InputBeyondTheMemoryIsRefusedAndChangesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit";
#else
  constexpr size_t kInput = size_t{64} << 20;
  const struct {
    const char* name;
    std::string input;
    std::string said;
  } kCases[] = {
      // Kept only as far as a line may go, however long it runs.
      {"NUL bytes without a line break", std::string(kInput, '\0'),
       "line 1 of standard input is longer than"},
      {"short lines beyond the memory",
       [] {
         std::string lines;
         while (lines.size() < kInput) lines += "а\n";
         return lines;
       }(),
       "Out of memory"},
  };
  const auto before = Snapshot(dir_);
  for (const auto& c : kCases) {
    for (const std::vector<std::string>& args : kFromStandardInput) {
      std::vector<std::string> command = {BESEDKA_DATA};
      command.insert(command.end(), args.begin(), args.end());
      RunOptions options{.environment = Language(lang_)};
      options.limits.address_space = size_t{32} << 20;
      const Result run = RunProgram(dir_.string(), command, c.input, options);
      EXPECT_EQ(run.status, 1) << c.name << ", " << args[0] << ": " << run.err;
      EXPECT_NE(run.err.find(c.said), std::string::npos) << c.name << ", " << args[0] << run.err;
      EXPECT_EQ(Snapshot(dir_), before) << c.name << ", " << args[0];
    }
  }
#endif
}

TEST_F(HostileTextTest, APhraseLineIsKeptToOneKilobyte) {
  // Teach keeps 1 KB of a line: no phrase is longer. Merge and import take
  // rows of data files, which grow with every answer learned.
  const std::string long_row = "ВОПРОС?^" + [] {
    std::string answers;
    while (answers.size() < 4096) answers += "Ответ номер " + std::to_string(answers.size()) + ";";
    return answers;
  }();
  const Result teach = Data({"teach", "-"}, "", std::string(1025, 'a') + "\n");
  EXPECT_EQ(teach.status, 1);
  EXPECT_NE(teach.err.find("line 1 of standard input is longer than 1024 bytes"), std::string::npos)
      << teach.err;
  const Result import = Data({"import", "-", "Base/X.Dat"}, "", long_row + "\n");
  EXPECT_EQ(import.status, 0) << import.err;
  EXPECT_EQ(Rows("Base/X.Dat"), (std::vector<std::string>{long_row}));
}

// A UTF-8 text with one stray byte (a Latin-1 "é") is refused by every
// command that takes text in, naming where; Windows-1251 text still loads.
TEST_F(HostileTextTest, MostlyUtf8WithAStrayByteIsRefusedWhereItIs) {
  const std::string stray = "Привет!\nКак дела?\nCaf\xE9 au lait\n";
  const std::string said = "line 3: byte 0xE9 at offset 34 is not UTF-8";
  const std::vector<std::string> kCommands[] = {
      {"teach", "in.txt"}, {"merge", "in.txt"}, {"import", "in.txt", "Base/X.Dat"},
      {"teach", "-"},      {"merge", "-"},      {"import", "-", "Base/X.Dat"},
  };
  std::ofstream(dir_ / "in.txt", std::ios::binary) << stray;
  const auto before = Snapshot(dir_);
  for (const std::vector<std::string>& args : kCommands) {
    const Result run = Data(args, "", stray);
    EXPECT_EQ(run.status, 1) << args[0] << " " << args[1];
    EXPECT_NE(run.err.find(said), std::string::npos) << args[0] << " " << args[1] << run.err;
    EXPECT_EQ(Snapshot(dir_), before) << args[0] << " " << args[1];
  }
  std::ofstream(dir_ / "in.txt", std::ios::binary) << W("Привет!\nКак дела?\n");
  for (const std::vector<std::string>& args : kCommands) {
    if (args[1] == "-") continue;
    const Result run = Data(args);
    // Read whole, its lines are phrases, none a knowledge-base row to merge.
    if (args[0] == "merge") {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("every row of in.txt breaks the form"), std::string::npos) << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 0) << args[0] << ": " << run.err;
  }
  EXPECT_EQ(Rows("Base/X.Dat"), (std::vector<std::string>{"Привет!", "Как дела?"}));
}

// Every way text enters the knowledge base follows the input field's rule:
// a line holding ESC or BEL is refused with its number. What is shown of the
// data in a pipe stays byte for byte.
TEST_F(HostileTextTest, ControlCharactersNeverEnterAndPipesGetTheBytes) {
  const struct {
    std::vector<std::string> args;
    std::string text;  // UTF-8
    std::string said;
  } kCases[] = {
      {{"teach", "in.txt"}, "Привет\nОй\x1B[2J\n", "line 2 holds the control character U+001B"},
      {{"import", "in.txt", "Base/X.Dat"},
       "Привет\nЗвон\x07\n",
       "line 2 holds the control character U+0007"},
      {{"merge", "in.txt"},
       "Их база\nВОПРОС?^Ответ\x1B]0;;\n",
       "row 1 holds the control character U+001B"},
      {{"merge", "in.txt"},
       "=== Base/Words.Dat ===\nИх база\n=== Base/W2.Dat ===\nЗвон\x07\n=== end ===\n",
       "W2.Dat row 0 holds the control character U+0007"},
  };
  for (const auto& c : kCases) {
    std::ofstream(dir_ / "in.txt", std::ios::binary) << c.text;
    const auto before = Snapshot(dir_);
    const Result run = Data(c.args);
    EXPECT_EQ(run.status, 1) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(dir_), before) << c.said;
  }
  // A row that holds one already (written by an older version) is shown
  // exactly where the output is no terminal.
  Put("Base/X.Dat", {"Ой\x1B[2J"}, false);
  EXPECT_EQ(Data({"show", "Base/X.Dat"}).out, "Ой\x1B[2J\n");
  Put("Base/W2.Dat", {"Звон\x07"}, false);
  EXPECT_EQ(Data({"find", "звон"}).out, "W2.Dat row 0: Звон\x07\n1 row found\n");
}

// At a terminal the same rows show their control characters as cat -v
// does, in every report and message that quotes them: the data never
// drives the terminal.
TEST_F(HostileTextTest, ATerminalSeesControlCharactersNeverObeysThem) {
  if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "script(1) is missing";
  Put("Base/Words.Dat", {"Заголовок", "ОЙ\x1B[2J^Звон\x07;", "БЕЗ КРЫШКИ\x1B[2J"}, false);
  const struct {
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {{"show", "Base/Words.Dat"}, "ОЙ^[[2J^Звон^G;\n"},
      {{"find", "ой"}, "Words.Dat row 1: ОЙ^[[2J^Звон^G;\n"},
      {{"check"}, "row 2: no \"^\" after the question: БЕЗ КРЫШКИ^[[2J\n"},
      {{"export"}, "ОЙ^[[2J^Звон^G;\n"},
      {{"backup", "-"}, "\nОЙ^[[2J^Звон^G;\n"},
      {{"forget-row", "1", "ДА"}, "row 1 is now ОЙ^[[2J^Звон^G;, not 'ДА'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Result run = AtATerminal(c.args);
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find_first_of("\x07\x1B"), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace besedka
