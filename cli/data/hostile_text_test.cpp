// Text from outside that enters the knowledge base (teach, merge, import),
// built to hurt: endless input, broken encodings, control characters.
#include "cli/data/data_care_fixture.h"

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

}  // namespace
}  // namespace besedka
