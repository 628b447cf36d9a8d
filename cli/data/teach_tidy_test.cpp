// teach, tidy and merge --no-header, run as a user runs them.
#include "cli/data/data_care_fixture.h"
#include "testing/text.h"

namespace besedka {
namespace {

// Teaching starts from a knowledge base holding only its header, so the tests below can expect
// exact rows and counts.
class TeachTest : public DataCareTest {
 protected:
  void SetUp() override {
    DataCareTest::SetUp();
    folder_.Fill(0);
  }
};

#ifdef BESEDKA_CLI
// Goes the whole way round: teach writes the files, then the chat program started in the same
// folder reads them. The question is typed in small letters on purpose, since case must not matter
// for finding it.
TEST_F(TeachTest, WhatIsTaughtIsHowTheProgramAnswers) {
  Put("corpus.txt", {"Как тебя зовут?", "Меня зовут Беседка."}, false);
  const Result teach = Data({"teach", "corpus.txt"});
  ASSERT_EQ(teach.status, 0) << teach.err;
  const Result talk = RunProgram(dir_, {BESEDKA_CLI}, "как тебя зовут?\n/exit\n");
  ASSERT_EQ(talk.status, 0) << talk.err;
  // ASSERT ends the test here, so the next line cannot index an empty list.
  ASSERT_FALSE(LinesOf(talk.out).empty()) << talk.err;
  EXPECT_EQ(LinesOf(talk.out)[0], "Меня зовут Беседка.");
}
#endif

TEST_F(TeachTest, LearnsEveryConversationAndSaysWhatItAdded) {
  // Windows-1251 from standard input; blank lines (spaces too) part the
  // conversations.
  const std::string corpus = W("Привет!\nпривет\n\n  \nкак дела?\nхорошо\nа у тебя?\n");
  const Result run = Data({"teach", "-"}, "", corpus);
  ASSERT_EQ(run.status, 0) << run.err;
  // Each of the five lines is a new question. Only a line with another before it in its
  // conversation is an answer, which makes 1 + 2 = 3. The two blank lines in a row do not add an
  // empty conversation.
  EXPECT_EQ(WithoutKeptLine(run.out),
            "Taught 2 conversations, 5 lines: 5 new questions, 3 new answers, "
            "3 new pool rows\n");
  EXPECT_EQ(run.err, "");
  // ПРИВЕТ. has no answer because the blank lines keep "как дела?" from becoming one. The order of
  // rows is compared too, and it is not that of the text: ПРИВЕТ. comes before ПРИВЕТ!.
  EXPECT_EQ(
      Rows("Base/Words.Dat"),
      (std::vector<std::string>{"Заголовок: вопрос^ответ;ответ;", "ПРИВЕТ.^", "ПРИВЕТ!^Привет.;",
                                "КАК ДЕЛА?^Хорошо.;", "А У ТЕБЯ?^", "ХОРОШО.^А у тебя?;"}));
  // A reply to a line ending in "?" lands in this pool, as "Хорошо." does; replies to the other
  // lines land in W2.Dat.
  EXPECT_EQ(Rows("Base/W1.Dat"),
            (std::vector<std::string>{"Что-что?", "А ты как думаешь?", "Хорошо."}));
  EXPECT_EQ(Rows("Base/W2.Dat"), (std::vector<std::string>{"Понятно.", "Привет.", "А у тебя?"}));
}

TEST_F(TeachTest, NoProgressBarWhereNoTerminalShowsIt) {
  std::string corpus;
  // The number makes every phrase different, and a blank line follows each third one. So 6000
  // lines form 2000 conversations, each giving two answers, as its first line answers nothing:
  // 4000.
  for (int i = 0; i < 6000; ++i)
    corpus += "Фраза " + std::to_string(i) + (i % 3 == 2 ? "\n\n" : "\n");
  std::ofstream(dir_ / "long.txt", std::ios::binary) << corpus;
  const Result run = Data({"teach", "long.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(WithoutKeptLine(run.out),
            "Taught 2000 conversations, 6000 lines: 6000 new questions, 4000 new answers, 4000 "
            "new pool rows\n");
}

TEST_F(TeachTest, TeachingTwiceAddsNothing) {
  Put("corpus.txt", {"Привет", "Здравствуй!", "Как дела?", "", "Да", "Нет", "Да"}, false);
  ASSERT_EQ(Data({"teach", "corpus.txt"}).status, 0);
  const auto once = Snapshot(dir_ / "Base");
  const Result again = Data({"teach", "corpus.txt"});
  ASSERT_EQ(again.status, 0) << again.err;
  // Compared without WithoutKeptLine: when no file changes, teach keeps no old copy and prints no
  // line about one. Lines and conversations are still counted, as they tell what was read, not
  // what was new.
  EXPECT_EQ(again.out,
            "Taught 2 conversations, 6 lines: 0 new questions, 0 new answers, 0 new pool rows\n");
  EXPECT_EQ(Snapshot(dir_ / "Base"), once);
}

TEST_F(TeachTest, TheSampleCorpusTeachesTheStarterData) {
  folder_.CopyBase(BESEDKA_STARTER_DATA);
  const Result run = Data({"teach", BESEDKA_CORPUS});
  ASSERT_EQ(run.status, 0) << run.err;
  // Only the start is compared, since the remaining figures depend on what the starter data
  // already knows. Both numbers follow the corpus file and must change with it.
  EXPECT_TRUE(run.out.starts_with("Taught 59 conversations, 331 lines: ")) << run.out;
  const auto once = Snapshot(dir_ / "Base");
  const Result again = Data({"teach", BESEDKA_CORPUS});
  EXPECT_EQ(again.out,
            "Taught 59 conversations, 331 lines: 0 new questions, 0 new answers, 0 new pool "
            "rows\n");
  EXPECT_EQ(Snapshot(dir_ / "Base"), once);
  EXPECT_EQ(Data({"check"}).status, 0);
}

// Every case has a good first line, which must not be learned either. The blank line in the second
// case shows that blank lines count towards the line number.
TEST_F(TeachTest, ALineThatCannotBeAPhraseStopsEverything) {
  const struct {
    std::string text;  // UTF-8
    std::string said;
  } kCases[] = {
      {"Привет\nКак дела?\nОтлично \U0001F600\n", "line 3: \U0001F600 (U+1F600)"},
      {"Привет\n\n" + std::string(256, 'a') + "\n", "line 3 is 256 characters long"},
      {"Привет\nА^Б\n", "line 2 holds \"^\""},
  };
  for (const auto& c : kCases) {
    std::ofstream(dir_ / "bad.txt", std::ios::binary) << c.text;
    // Taken after the input file is written and over the whole test folder, so that a kept copy
    // beside Base/ would count as a change too.
    const auto with_input = Snapshot(dir_);
    const Result run = Data({"teach", "bad.txt"});
    EXPECT_EQ(run.status, 1) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    // The first letter is left out so that the match does not depend on whether the words begin a
    // sentence.
    EXPECT_NE(run.err.find("othing was taught"), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(dir_), with_input) << c.said;
  }
  // 255 characters are still a phrase.
  std::ofstream(dir_ / "bad.txt", std::ios::binary) << std::string(255, 'a') << "\n";
  EXPECT_EQ(Data({"teach", "bad.txt"}).status, 0);
}

class TidyTest : public DataCareTest {
 protected:
  void SetUp() override {
    DataCareTest::SetUp();
    Put("Base/Words.Dat", {
                              "Заголовок",
                              "ДА^Хорошо.;",
                              "ПРИВЕТ.^Привет.;",
                              "ДА^Ладно.;Хорошо.;",
                              "ДА",  // breaks the form: stays
                              "ПОКА.^",
                              "ДА^Ясно.;Ясно.;",
                          });
  }
  // Row 1 has "Хорошо."; row 3 adds "Ладно." and repeats "Хорошо."; row 6 adds "Ясно." once of its
  // two. Two of four answers are kept, and 7 rows less 2 leave 5. The bare "ДА" has no "^", so it
  // is not folded in with them.
  const std::vector<std::string> kTidied = {
      "Заголовок", "ДА^Хорошо.;Ладно.;Ясно.;", "ПРИВЕТ.^Привет.;", "ДА", "ПОКА.^",
  };
};

TEST_F(TidyTest, FoldsEachQuestionIntoItsFirstRowInOrder) {
  const auto before = ReadBytes(dir_ / "Base/Words.Dat");
  const Result run = Data({"tidy"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  row 1 ДА: 2 more rows folded in\n"
                         "Folded 2 rows into the first row asking their question, keeping 2 of "
                         "their answers (2 repeated answers dropped); 5 of 7 rows left\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Rows("Base/Words.Dat"), kTidied);
  // The old file is kept beside Base/.
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // The test folder holds other entries as well, Base/ among them; only the kept copies are of
    // interest.
    if (!entry.path().filename().string().starts_with("Base.bak-")) continue;
    ++kept;
    // Bytes, not rows, are compared: the copy must be the old file exactly.
    EXPECT_EQ(ReadBytes(entry.path() / "Words.Dat"), before);
  }
  EXPECT_EQ(kept, 1);
  // Once tidy, nothing more to do, and no second copy.
  const Result again = Data({"tidy"});
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(again.out.starts_with("Nothing to tidy")) << again.out;
  // check still lists the broken row.
  EXPECT_EQ(Data({"check"}).status, 1);
}

TEST_F(TidyTest, ADryRunChangesNothing) {
  // Covers the test folder rather than Base/ alone, so a kept copy made by a dry run would fail
  // the test.
  const auto before = Snapshot(dir_);
  const Result run = Data({"--dry-run", "tidy"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Would fold 2 rows"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("5 of 7 rows would be left"), std::string::npos) << run.out;
  EXPECT_EQ(Snapshot(dir_), before);
}

TEST_F(DataCareTest, MergeNoHeaderTakesTheFirstLineAsARow) {
  Put("Base/Words.Dat", {"Наша база", "ПРИВЕТ!^Привет!;"});
  Put("lessons.txt", {"ПОКА.^До свидания.;", "ПРИВЕТ!^Здравствуй!;"}, false);
  const auto before = Snapshot(dir_ / "Base");
  const Result with_header = Data({"merge", "lessons.txt"});
  ASSERT_EQ(with_header.status, 0) << with_header.err;
  EXPECT_NE(with_header.out.find("took the first line of lessons.txt as its header"),
            std::string::npos)
      << with_header.out;
  // ПОКА. was used up as the header and is missing here; only the second line was merged, adding
  // its answer to the row already there.
  EXPECT_EQ(Rows("Base/Words.Dat"),
            (std::vector<std::string>{"Наша база", "ПРИВЕТ!^Привет!;Здравствуй!;"}));

  // Puts the old files back so that the second merge starts from the same rows as the first.
  for (const auto& [name, bytes] : before) std::ofstream(dir_ / "Base" / name) << bytes;
  const Result no_header = Data({"merge", "--no-header", "lessons.txt"});
  ASSERT_EQ(no_header.status, 0) << no_header.err;
  EXPECT_EQ(no_header.out.find("header"), std::string::npos) << no_header.out;
  // The known question gains its answer in place, while the new row goes to the end, though it
  // comes first in lessons.txt.
  EXPECT_EQ(Rows("Base/Words.Dat"),
            (std::vector<std::string>{"Наша база", "ПРИВЕТ!^Привет!;Здравствуй!;",
                                      "ПОКА.^До свидания.;"}));
}

}  // namespace
}  // namespace besedka
