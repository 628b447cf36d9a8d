// Two besedka-cli processes learning on one data folder at the same time: the
// folder lock keeps each turn's read-modify-write whole, so neither program
// saves over what the other has just learned.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "reliability/cli_program.h"
#include "reliability/data_check.h"
#include "testing/child_process.h"
#include "testing/temp_data_folder.h"
#include "testing/text.h"

namespace besedka {
namespace {

constexpr int kLearningTurns = 300;

TEST(TwoProgramsTest, NeitherLosesWhatTheOtherLearned) {
  TempDataFolder folder;
  folder.Fill(1000);
  // Each program's phrases carry its own letter: "реплика а 17", "реплика б 17".
  struct Speaker {
    const char* letter;
    const char* capital;
  };
  const Speaker speakers[2] = {{"а", "А"}, {"б", "Б"}};
  std::unique_ptr<ChildProcess> programs[2];
  for (int p = 0; p < 2; ++p) {
    programs[p] =
        std::make_unique<ChildProcess>(std::vector<std::string>{CliProgram()}, folder.path());
  }
  // The first turn of a run learns nothing (there is no previous reply);
  // each of the next 300 adds a question row and a pool row. Whole input
  // first, so that both programs run their turns side by side.
  for (int turn = 0; turn <= kLearningTurns; ++turn) {
    for (int p = 0; p < 2; ++p) {
      ASSERT_TRUE(programs[p]->Write(std::string("реплика ") + speakers[p].letter + " " +
                                     std::to_string(turn) + "\n"));
    }
  }
  for (int p = 0; p < 2; ++p) programs[p]->CloseInput();
  for (int p = 0; p < 2; ++p) {
    const int status = programs[p]->Wait(std::chrono::seconds(120));
    EXPECT_FALSE(programs[p]->hung());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A turn that waited a second for the other's says so; nothing else.
    for (const std::string& line : LinesOf(programs[p]->err())) {
      EXPECT_NE(line.find("waiting for the data folder"), std::string::npos) << line;
    }
  }

  FileRows words, questions_pool, statements_pool, log;
  ASSERT_EQ(LoadRows(folder.Read("Base/Words.Dat"), &words), "");
  ASSERT_EQ(LoadRows(folder.Read("Base/W1.Dat"), &questions_pool), "");
  ASSERT_EQ(LoadRows(folder.Read("Base/W2.Dat"), &statements_pool), "");
  ASSERT_EQ(LoadRows(folder.Read("Base/Log.Tavrin"), &log), "");
  std::multiset<std::string> question_rows, pool_rows;
  for (const std::string& row : words) question_rows.insert(row.substr(0, row.find('^')));
  pool_rows.insert(questions_pool.begin(), questions_pool.end());
  pool_rows.insert(statements_pool.begin(), statements_pool.end());
  int missing_questions = 0, missing_pool_rows = 0;
  for (int p = 0; p < 2; ++p) {
    for (int turn = 1; turn <= kLearningTurns; ++turn) {
      const std::string number = " " + std::to_string(turn) + ".";
      missing_questions +=
          question_rows.count(W("РЕПЛИКА " + std::string(speakers[p].capital) + number)) != 1;
      missing_pool_rows +=
          pool_rows.count(W("Реплика " + std::string(speakers[p].letter) + number)) != 1;
    }
  }
  EXPECT_EQ(missing_questions, 0);
  EXPECT_EQ(missing_pool_rows, 0);
  EXPECT_EQ(words.size(), 1u + 1000 + 2 * kLearningTurns);
  // Both exits appended their block to the log: each opens with a blank line
  // and closes with the rule of "=".
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string(53, '=')), 2);
}

}  // namespace
}  // namespace besedka
