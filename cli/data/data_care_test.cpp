// stats, check, find, forget-answer and forget-row, run as a user runs them,
// and the refusals every command shares.
#include <sys/stat.h>

#include <clocale>

#include "cli/data/data_care_fixture.h"
#include "conversation/log_block.h"

namespace besedka {
namespace {

// Runs the data-care commands on a small data folder and checks their reports, their refusals and
// the rows they leave behind. These rows go into Base/Words.Dat before each CareTest, next to two
// pools and a log, and the row numbers and counts expected below are taken from them. Commands
// that change data are checked by reading the files back, refusals by comparing snapshots of the
// folder before and after. The last tests switch lang_ between runs to compare Russian and English
// messages.
const std::vector<std::string> kKnowledge = {
    "Беседка: заголовок, не вопрос",           // 0
    "ПРИВЕТ!^Привет!;Здравствуйте!;Привет!;",  // 1
    "КАК ДЕЛА?^Хорошо.;",                      // 2
    "HELLO.^Hi.;",                             // 3
    "ПРИВЕТ!^",                                // 4: the question again, no answer
    "ЁЛКА.^Зелёная.;",                         // 5
    "ЧТО?^",                                   // 6
};

// Fills Base/ before each test, so a test may remove or overwrite these files freely. A change to
// the rows here shifts the counts and row numbers that many tests expect.
class CareTest : public DataCareTest {
 protected:
  void SetUp() override {
    DataCareTest::SetUp();
    Put("Base/Words.Dat", kKnowledge);
    // Plain text, while W2.Dat is RTF, so the commands meet both forms of a pool in one folder.
    Put("Base/W1.Dat", {"Хороший вопрос.", "А вы?"}, false);
    Put("Base/W2.Dat", {"Понимаю.", "Привет всем."});
    LineList log;
    // Two blocks, the first without lines, so that stats has a first and a last time to show and
    // must count a block even when nothing was said in it.
    AppendLogBlock({2026, 12, 15, 9, 5, 7}, 6, LineList{}, &log);
    AppendLogBlock({2026, 12, 16, 21, 0, 30}, 6, LineList{"USER:     X.", "CPU:     Y."}, &log);
    std::string rtf;
    WriteRtf(log, &rtf);
    // Written directly because the log is already encoded as RTF; Put takes UTF-8 rows and would
    // encode them itself.
    std::ofstream(dir_ / "Base/Log.Tavrin", std::ios::binary) << rtf;
  }

  // The number a stats line shows after `label`.
  static long Number(const std::string& out, const std::string& label) {
    // The line break and two spaces anchor the label at the start of its line, so "questions" does
    // not match inside "duplicate questions".
    const size_t at = out.find("\n  " + label + " ");
    if (at == std::string::npos) return -1;
    // The 3 skips the line break and the two spaces, which leaves the pointer just after the
    // label; strtol passes over the padding before the number.
    return std::strtol(out.c_str() + at + label.size() + 3, nullptr, 10);
  }
};

TEST_F(CareTest, StatsCountsWhatWasLearned) {
  const Result run = Data({"stats"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The header is counted here, though it is no question.
  EXPECT_EQ(Number(run.out, "rows"), 7) << run.out;
  // Rows 1 to 6 hold six questions, but ПРИВЕТ! stands in rows 1 and 4: five different ones and
  // one duplicate.
  EXPECT_EQ(Number(run.out, "questions"), 5);
  EXPECT_EQ(Number(run.out, "duplicate questions"), 1);
  // Rows 4 and 6 end at the "^" and have no answers.
  EXPECT_EQ(Number(run.out, "empty questions"), 2);
  // Row 1 gives three, its repeated answer counted twice, and rows 2, 3 and 5 give one each.
  EXPECT_EQ(Number(run.out, "answers"), 6);
  EXPECT_EQ(Number(run.out, "W1.Dat"), 2);
  EXPECT_EQ(Number(run.out, "blocks"), 2);
  EXPECT_NE(run.out.find("first 15.12.2026 9:05:07, last 16.12.2026 21:00:30"), std::string::npos);
  // On this line the number is the size of the file in bytes, not a count of rows.
  EXPECT_EQ(Number(run.out, "Words.Dat"),
            static_cast<long>(fs::file_size(dir_ / "Base/Words.Dat")));
  EXPECT_NE(run.out.find("W1.Dat"), std::string::npos);
  EXPECT_NE(run.out.find("rows, text"), std::string::npos);  // W1.Dat is plain text
  EXPECT_EQ(run.out.find("bad rows"), std::string::npos);

  // Both rows after the header are bad: one has no "^", the other an answer without its closing
  // ";".
  Put("Base/Words.Dat", {"header", "no caret", "Q^A"});
  fs::remove(dir_ / "Base/W2.Dat");
  const Result bad = Data({"stats"});
  // Neither the bad rows nor the missing pool makes stats fail; it reports them and ends with
  // status 0.
  ASSERT_EQ(bad.status, 0) << bad.err;
  EXPECT_EQ(Number(bad.out, "bad rows"), 2);
  EXPECT_EQ(Number(bad.out, "answers"), 0);  // an answer without ";" is none
  EXPECT_NE(bad.out.find("W2.Dat is missing"), std::string::npos);
}

TEST_F(CareTest, CheckListsTheRowsThatBreakTheForm) {
  const Result good = Data({"check"});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out, "Base/Words.Dat: all 6 question rows are well formed\n");

  // Row 1 is well formed, and so is row 8, since a question may stand without answers. That leaves
  // rows 2 to 7, six of eight. The header has no "^" either and is not judged.
  Put("Base/Words.Dat", {"header without caret", "ДА.^Да.;", "", "БЕЗ КРЫШКИ", "^НАЧАЛО",
                         "ВОПРОС.^Ответ", "ПУСТО.^;Да.;", "ДВА.^А;;Б", "ПОКА.^"});
  const Result bad = Data({"check"});
  EXPECT_EQ(bad.status, 1);
  // Row 4 has a "^" but nothing before it, which is reported like a missing one. Row 7 has two
  // problems, listed on one line and counted as one bad row.
  EXPECT_EQ(bad.out,
            "row 2: an empty row: \n"
            "row 3: no \"^\" after the question: БЕЗ КРЫШКИ\n"
            "row 4: no \"^\" after the question: ^НАЧАЛО\n"
            "row 5: the last answer has no closing \";\": ВОПРОС.^Ответ\n"
            "row 6: an empty answer: ПУСТО.^;Да.;\n"
            "row 7: an empty answer, the last answer has no closing \";\": ДВА.^А;;Б\n"
            "Base/Words.Dat: 6 of 8 question rows break the form\n");

  // Another file, given by its path: the folder's file is not read.
  Put("copy/Words.txt", {"header", "Q.^A.;"}, false);
  const Result other = Data({"check", "copy/Words.txt"});
  EXPECT_EQ(other.status, 0);
  EXPECT_EQ(other.out, "copy/Words.txt: the 1 question row is well formed\n");

  // An empty base breaks no form, so the command warns about it but ends with status 0.
  Put("Base/Words.Dat", {});
  const Result empty = Data({"check"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_NE(empty.out.find("is empty: the first phrase"), std::string::npos);
}

TEST_F(CareTest, FindIgnoresLetterCaseAndNeverShowsTheHeader) {
  // As grep: matches on standard output and status 0; no match is status 1,
  // said on standard error, so that a script can tell the two apart.
  constexpr std::string_view kNothing = "besedka-data: Nothing found\n";
  // An empty `out` marks a search without a match. "заголовок" stands only in the header, so it
  // must not be found, while row 0 of W1.Dat is an ordinary row and is.
  const struct {
    std::string text;
    std::string out;
  } cases[] = {
      {"привет",
       "Words.Dat row 1: ПРИВЕТ!^Привет!;Здравствуйте!;Привет!;\nWords.Dat row 4: ПРИВЕТ!^\n"
       "W2.Dat row 1: Привет всем.\n3 rows found\n"},
      {"hello", "Words.Dat row 3: HELLO.^Hi.;\n1 row found\n"},
      {"hI.", "Words.Dat row 3: HELLO.^Hi.;\n1 row found\n"},
      {"ёлка", "Words.Dat row 5: ЁЛКА.^Зелёная.;\n1 row found\n"},
      {"ЗЕЛЁН", "Words.Dat row 5: ЁЛКА.^Зелёная.;\n1 row found\n"},
      {"хорош",
       "Words.Dat row 2: КАК ДЕЛА?^Хорошо.;\nW1.Dat row 0: Хороший вопрос.\n2 rows found\n"},
      {"заголовок", ""},
      {"елка", ""},  // е and ё are different letters
  };
  for (const auto& c : cases) {
    const Result run = Data({"find", c.text});
    const bool found = !c.out.empty();
    EXPECT_EQ(run.status, found ? 0 : 1) << c.text << run.err;
    EXPECT_EQ(run.out, c.out) << c.text;
    EXPECT_EQ(run.err, found ? "" : kNothing) << c.text;
  }
  // After "--" the text may begin with a dash. Were -x taken for an option, the message would be a
  // different one.
  const Result dash = Data({"find", "--", "-x"});
  EXPECT_EQ(dash.status, 1) << dash.err;
  EXPECT_EQ(dash.err, kNothing);
}

TEST_F(CareTest, ForgetAnswerRemovesOneAnswerAndKeepsTheRest) {
  // The answer stands twice in row 1. The first one goes, which the new order shows: Здравствуйте!
  // now comes before the remaining Привет!.
  const Result first = Data({"forget-answer", "1", "Привет!"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(WithoutKeptLine(first.out),
            "Removed from Base/Words.Dat row 1 (question ПРИВЕТ!):\n"
            "  answer: Привет!\n"
            "  the same answer stands 1 more time in the row\n"
            "The row now reads: ПРИВЕТ!^Здравствуйте!;Привет!;\n");
  // Another letter case still names the answer.
  EXPECT_EQ(Data({"forget-answer", "2", "хорошо."}).status, 0);
  std::vector<std::string> expected = kKnowledge;
  expected[1] = "ПРИВЕТ!^Здравствуйте!;Привет!;";
  // Without its only answer the row stays, as a question with nothing after the "^"; the rows
  // below keep their numbers.
  expected[2] = "КАК ДЕЛА?^";
  EXPECT_EQ(Rows("Base/Words.Dat"), expected);
  EXPECT_TRUE(IsRtf(ReadBytes(dir_ / "Base/Words.Dat")));

  // The last answer of a malformed row, without its ";".
  Put("Base/Words.Dat", {"header", "Q^A;B"});
  EXPECT_EQ(Data({"forget-answer", "1", "B"}).status, 0);
  // Only the unclosed answer goes; the ";" that closes the answer before it stays.
  EXPECT_EQ(Rows("Base/Words.Dat"), (std::vector<std::string>{"header", "Q^A;"}));
}

TEST_F(CareTest, ForgetRowRemovesOneRowOfTheBaseOrOfAPool) {
  const Result run = Data({"forget-row", "4"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(WithoutKeptLine(run.out), "Removed Base/Words.Dat row 4: ПРИВЕТ!^\n");
  // With the question as a guard, in any letter case.
  EXPECT_EQ(Data({"forget-row", "2", "как дела?"}).status, 0);
  std::vector<std::string> expected = kKnowledge;
  // The higher index is erased first; the other way round, the second erase would hit the wrong
  // row.
  expected.erase(expected.begin() + 4);
  expected.erase(expected.begin() + 2);
  EXPECT_EQ(Rows("Base/Words.Dat"), expected);

  // A pool has no header: its row 0 can go; it keeps being RTF.
  const Result pool = Data({"forget-row", "w2.dat", "0", "понимаю."});
  ASSERT_EQ(pool.status, 0) << pool.err;
  EXPECT_EQ(WithoutKeptLine(pool.out), "Removed Base/W2.Dat row 0: Понимаю.\n");
  EXPECT_EQ(Rows("Base/W2.Dat"), std::vector<std::string>{"Привет всем."});
  // The program saves the pools as RTF, and so does this.
  EXPECT_EQ(Data({"forget-row", "W1.Dat", "1"}).status, 0);
  EXPECT_TRUE(IsRtf(ReadBytes(dir_ / "Base/W1.Dat")));
  EXPECT_EQ(Rows("Base/W1.Dat"), std::vector<std::string>{"Хороший вопрос."});
}

TEST_F(CareTest, ForgetRefusesAndChangesNothing) {
  // Each `err` is a part of the message, not the whole. A single argument to forget-row is read as
  // a row number, but with a second one it may name a file, so "x1" is refused in two different
  // ways. "-1" is taken for an option before anything reads it as a number.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"forget-row", "0"}, "Row 0 is the header of the knowledge base, not a lesson"},
      {{"forget-answer", "0", "x"}, "Row 0 is the header"},
      {{"forget-row", "7"}, "Base/Words.Dat has no row 7; its rows are 1 to 6"},
      {{"forget-row", "W2.Dat", "2"}, "Base/W2.Dat has no row 2; its rows are 0 to 1"},
      {{"forget-row", "W2.Dat"}, "Give the row number after W2.Dat"},
      {{"forget-row", "x1"}, "'x1' is not a row number"},
      {{"forget-row", "abc"}, "'abc' is not a row number"},
      {{"forget-row", "x1", "1"}, "'x1' is not a data file of Base/"},
      {{"forget-row", "Log.Tavrin", "1"}, "'Log.Tavrin' is not a data file of Base/"},
      {{"forget-row", "../Base/W1.Dat", "1"}, "is not a data file of Base/"},
      {{"forget-row", "W1.Dat", "-1"}, "unknown option '-1'"},
      {{"forget-row", "W1.Dat", "one"}, "'one' is not a row number"},
      // The program moved the row since find showed it.
      {{"forget-row", "2", "ПРИВЕТ!"},
       "Base/Words.Dat row 2 is now КАК ДЕЛА?^Хорошо.;, not 'ПРИВЕТ!'; nothing was removed"},
      {{"forget-answer", "4", "x"}, "Base/Words.Dat row 4 has no answers: ПРИВЕТ!^"},
      {{"forget-answer", "1", "Пока!"},
       "Base/Words.Dat row 1 has no answer 'Пока!'; its question is ПРИВЕТ! and its answers "
       "are:\n  Привет!\n  Здравствуйте!\n  Привет!"},
      {{"forget-answer", "1", "Привет 😀"},
       "Windows-1251 cannot hold 😀 (U+1F600) in the answer; nothing was changed"},
      {{"forget-row", "1", "中"}, "Windows-1251 cannot hold 中 (U+4E2D) in the row's text"},
      {{"find", "α"}, "Windows-1251 cannot hold α (U+03B1) in the text to find"},
      {{"find", ""}, "Give a text to find"},
  };
  // Taken of the whole folder, not of Base/ alone, so a kept copy or a temporary file left by a
  // refused command would show as well.
  const auto before = Snapshot(dir_);
  for (const auto& c : cases) {
    const Result run = Data(c.args);
    EXPECT_NE(run.status, 0) << c.args[1];
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Snapshot(dir_), before);
}

TEST_F(CareTest, EveryCommandRefusesAFolderOrFileItCannotUse) {
  // The arguments are complete for each command, so that the folder or the file is what fails and
  // not the usage.
  const std::vector<std::vector<std::string>> commands = {
      {"stats"},           {"check"},      {"find", "x"},       {"forget-answer", "1", "Привет!"},
      {"forget-row", "1"}, {"merge", "."}, {"backup", "b.txt"},
  };
  fs::create_directory(dir_ / "empty");
  const auto before = Snapshot(dir_);
  for (const auto& command : commands) {
    // args[1] is the place of the folder's name; the second run below replaces just that and keeps
    // the rest.
    std::vector<std::string> args = {"--dir", "nowhere"};
    args.insert(args.end(), command.begin(), command.end());
    Result run = Data(args);
    EXPECT_EQ(run.status, 1) << command[0];
    EXPECT_EQ(run.err, "besedka-data: There is no folder nowhere\n") << command[0];

    args[1] = "empty";
    run = Data(args);
    EXPECT_EQ(run.status, 1) << command[0];
    EXPECT_NE(run.err.find("empty holds no Base folder"), std::string::npos) << run.err;

    // Result from the folder without Base/ and nothing at the user's place.
    run = Data(command, "empty");
    EXPECT_EQ(run.status, 1) << command[0];
    EXPECT_NE(run.err.find("Neither the current folder nor"), std::string::npos) << run.err;
  }
  EXPECT_EQ(Snapshot(dir_), before);

  // A knowledge base that is neither RTF nor text the program can hold, or
  // that is a folder: the message names the line, nothing changes.
  const struct {
    std::string bytes;
    const char* why;
  } unreadable[] = {
      {std::string("a\0b", 3), "line 1: a NUL byte"},
      {"Привет\nCafé crème 😀\n", "line 2: U+00E9, a character Windows-1251 lacks"},
  };
  for (const auto& file : unreadable) {
    // Written directly, since Put would convert the text to Windows-1251 and the bad bytes would
    // not reach the file.
    std::ofstream(dir_ / "Base/Words.Dat", std::ios::binary) << file.bytes;
    // The knowledge base has just been replaced, so the earlier snapshot no longer fits; each
    // broken file needs its own.
    const auto broken = Snapshot(dir_);
    for (const auto& command : commands) {
      if (command[0] == "merge") continue;  // it reads the same file as the other one first
      const Result run = Data(command);
      EXPECT_EQ(run.status, 1) << command[0];
      EXPECT_EQ(run.err, std::string("besedka-data: Base/Words.Dat is neither RTF nor text that "
                                     "can be read (") +
                             file.why + ")\n")
          << command[0];
    }
    EXPECT_EQ(Snapshot(dir_), broken);
  }
  // The file has to go first: a folder cannot be created under a name that a file holds.
  fs::remove(dir_ / "Base/Words.Dat");
  fs::create_directory(dir_ / "Base/Words.Dat");
  const Result folder = Data({"forget-row", "1"});
  EXPECT_EQ(folder.err, "besedka-data: Base/Words.Dat is a folder, not a file\n");
}

// A pool that is there but no file (a named pipe, a folder) is neither
// missing nor to be passed over: stats and find say what it is and fail.
TEST_F(CareTest, APoolThatIsNoRegularFileIsNamedNotSkipped) {
  for (const bool pipe : {true, false}) {
    // On the first pass this removes the file made by SetUp, on the second the pipe.
    fs::remove_all(dir_ / "Base/W2.Dat");
    if (pipe) {
      // Nothing writes to this pipe, so a plain open for reading would wait forever. The command
      // has to look at the kind of file before it opens it.
      ASSERT_EQ(mkfifo((dir_ / "Base/W2.Dat").c_str(), 0644), 0);
    } else {
      fs::create_directory(dir_ / "Base/W2.Dat");
    }
    // "привет" also stands in Words.Dat, so find has matches by the time it comes to the pool, and
    // must fail nevertheless.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"stats"}, std::vector<std::string>{"find", "привет"}}) {
      const Result run = Data(command);
      EXPECT_EQ(run.status, 1) << command[0] << pipe;
      EXPECT_EQ(run.err,
                "besedka-data: Base/W2.Dat is not a file that can be read (not a regular file)\n")
          << command[0] << pipe;
    }
  }
}

TEST_F(CareTest, WithoutDirUsesTheFolderTheInstalledProgramUses) {
  // HOME is the test folder and XDG_DATA_HOME is empty in Data().
  Put(".local/share/besedka/Base/Words.Dat", {"header", "ДАЛЕКО.^Да.;"});
  fs::create_directory(dir_ / "elsewhere");
  // The current folder has no Base/ here, so the search falls back to the user's place.
  const Result run = Data({"find", "далеко"}, "elsewhere");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Words.Dat row 1: ДАЛЕКО.^Да.;\n1 row found\n");
  // The current folder's Base/ comes first.
  EXPECT_EQ(Data({"find", "далеко"}).err, "besedka-data: Nothing found\n");
}

TEST_F(CareTest, ReportsAndErrorsSpeakTheLanguageOfTheLocale) {
  // Generated by the test script; without it every language is English.
  ASSERT_NE(std::setlocale(LC_MESSAGES, "ru_RU.UTF-8"), nullptr)
      << "the locale ru_RU.UTF-8 is missing: ./test.sh generates it";
  // Puts the test's own process back to the neutral locale; the call above changed it if it
  // succeeded.
  std::setlocale(LC_MESSAGES, "C");
  // Five questions hold КОТ, two rows hold "мяу" and one holds ПЁС, which gives the three Russian
  // plural forms. Мяу-мяу has the text twice but is one row. The last row has no "^", so check
  // finds 1 bad row of 7, and stats counts 6 questions.
  Put("Base/Words.Dat", {"header", "КОТ.^Мяу.;", "КОТЫ.^Мяу-мяу.;", "КОТА.^Нет.;", "КОТУ.^Да.;",
                         "КОТОМ.^", "ПЁС.^Гав.;", "Q"});
  const auto before = Snapshot(dir_);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string russian;  // a part of standard output and error, whole lines
    std::string english;
  } cases[] = {
      // The number's form follows it: one, a few, many.
      {{"find", "пёс"},
       0,
       "Words.Dat, строка 6: ПЁС.^Гав.;\nнайдена 1 строка\n",
       "Words.Dat row 6: ПЁС.^Гав.;\n1 row found\n"},
      {{"find", "мяу"}, 0, "\nнайдены 2 строки\n", "\n2 rows found\n"},
      {{"find", "кот"}, 0, "\nнайдено 5 строк\n", "\n5 rows found\n"},
      {{"check"},
       1,
       "строка 7: нет \"^\" после вопроса: Q\n"
       "Base/Words.Dat: строк с вопросами, нарушающих форму: 1 из 7\n",
       "row 7: no \"^\" after the question: Q\n"
       "Base/Words.Dat: 1 of 7 question rows break the form\n"},
      // Labels padded by characters, not bytes, so the numbers line up.
      {{"stats"},
       0,
       "\n  строк                       8  заголовок и 7 выученных фраз\n"
       "  вопросов                    6  разных\n",
       "\n  rows                        8  the header and 7 learned phrases\n"
       "  questions                   6  different ones\n"},
      {{"forget-row", "abc"},
       1,
       "besedka-data: «abc» — не номер строки\n",
       "besedka-data: 'abc' is not a row number\n"},
      // The translation puts the values in its own order.
      {{"forget-row", "1", "ПЁС."},
       1,
       "besedka-data: строка 1 файла Base/Words.Dat теперь такая: КОТ.^Мяу.;, а не «ПЁС.»; "
       "ничего не удалено (узнайте её номер заново командой find)\n",
       "besedka-data: Base/Words.Dat row 1 is now КОТ.^Мяу.;, not 'ПЁС.'; nothing was removed "
       "(run find again for its number)\n"},
      {{"forget-answer"},
       2,
       "Использование: besedka-data forget-answer СТРОКА ОТВЕТ\n",
       "Usage: besedka-data forget-answer ROW ANSWER\n"},
  };
  for (const auto& c : cases) {
    for (const auto& [lang, expected] :
         {std::pair{"ru_RU.UTF-8", c.russian}, std::pair{"C.UTF-8", c.english}}) {
      SCOPED_TRACE(c.args[0] + " in " + lang);
      // Data reads lang_ when it builds the environment, so this takes effect with the next run.
      lang_ = lang;
      const Result run = Data(c.args);
      EXPECT_EQ(run.status, c.status) << run.err;
      // Reports come on standard output and refusals on standard error; joined, they let one table
      // serve both.
      EXPECT_NE((run.out + run.err).find(expected), std::string::npos) << run.out << run.err;
    }
  }
  EXPECT_EQ(Snapshot(dir_), before);
}

// Every count takes the form its number asks for: English one and many,
// Russian one (1, 21), a few (2) and many (5).
TEST_F(DataCareTest, CountsTakeTheirPluralFormInBothLanguages) {
  ASSERT_NE(std::setlocale(LC_MESSAGES, "ru_RU.UTF-8"), nullptr)
      << "the locale ru_RU.UTF-8 is missing: ./test.sh generates it";
  std::setlocale(LC_MESSAGES, "C");
  const struct {
    int n;
    std::string english[3];  // import, find, teach
    std::string russian[3];
  } cases[] = {
      {1,
       {"1 row saved to x.Dat", "1 row found", "Taught 1 conversation, 1 line: 1 new question, "},
       {"1 строка сохранена в x.Dat", "найдена 1 строка",
        "Выучено: 1 разговор, 1 строка; 1 новый вопрос, "}},
      {2,
       {"2 rows saved to x.Dat", "2 rows found",
        "Taught 2 conversations, 2 lines: 2 new questions, "},
       {"2 строки сохранены в x.Dat", "найдены 2 строки",
        "Выучено: 2 разговора, 2 строки; 2 новых вопроса, "}},
      {5,
       {"5 rows saved to x.Dat", "5 rows found",
        "Taught 5 conversations, 5 lines: 5 new questions, "},
       {"5 строк сохранено в x.Dat", "найдено 5 строк",
        "Выучено: 5 разговоров, 5 строк; 5 новых вопросов, "}},
      {21,
       {"21 rows saved to x.Dat", "21 rows found",
        "Taught 21 conversations, 21 lines: 21 new questions, "},
       {"21 строка сохранена в x.Dat", "найдена 21 строка",
        "Выучено: 21 разговор, 21 строка; 21 новый вопрос, "}},
  };
  for (const auto& c : cases) {
    // n one-line conversations, each a new question holding "слово".
    std::string lines;
    // The blank line ends a conversation: for n = 2 the file holds "слово 0" and "слово 1" as two
    // conversations of one line. The number keeps the questions different; equal ones would not
    // all be new.
    for (int i = 0; i < c.n; ++i) lines += "слово " + std::to_string(i) + "\n\n";
    std::ofstream(dir_ / "lines.txt") << lines;
    for (const bool russian : {false, true}) {
      SCOPED_TRACE(std::to_string(c.n) + (russian ? " in Russian" : " in English"));
      lang_ = russian ? "ru_RU.UTF-8" : "C.UTF-8";
      // Index 0 is the import message, 1 the find message and 2 the teach message, in both
      // languages.
      const std::string* expected = russian ? c.russian : c.english;
      // Starts the base afresh for each language. Otherwise the second pass would meet the
      // questions taught by the first, and they would no longer be new. The header row is there so
      // that the first phrase is not taken for it.
      Put("Base/Words.Dat", {"Заголовок"});
      const Result teach = Data({"teach", "lines.txt"});
      EXPECT_TRUE(teach.out.starts_with(expected[2])) << teach.out << teach.err;
      // Relies on the teach run just before: the n rows it finds are the questions learned there.
      const Result find = Data({"find", "слово"});
      // The leading line break makes the count a line of its own, after the matches.
      EXPECT_TRUE(find.out.ends_with("\n" + expected[1] + "\n")) << find.out << find.err;
      std::string rows;
      for (int i = 0; i < c.n; ++i) rows += "row\n";
      std::ofstream(dir_ / "rows.txt") << rows;
      fs::remove(dir_ / "x.Dat");  // a new file: no old one to keep
      EXPECT_EQ(Data({"import", "rows.txt", "x.Dat"}).out, expected[0] + "\n");
    }
  }
}

}  // namespace
}  // namespace besedka
