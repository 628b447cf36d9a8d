// The row, case and backup-text rules of besedka-data, without the program.
#include <gtest/gtest.h>

#include "cli/data/backup_text.h"
#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/knowledge_rows.h"
#include "conversation/log_block.h"
#include "engine/knowledge_base.h"
#include "formats/line_list_file.h"
#include "platform/cp1251.h"
#include "platform/file_io.h"
#include "testing/temp_data_folder.h"
#include "testing/text.h"

namespace besedka {
namespace {

// The first "^" past the start of a row ends the question, so "^Q^A;" asks "^Q", while "^" alone
// has no question at all. Each later "^" stays in the answer's text and is reported as a problem.
// The problem lists are compared in order: an empty answer comes before an unclosed one, and that
// before a second caret. A problem is listed once however often it occurs, as the two empty
// answers of "Q^A;;;B" show.
TEST(KnowledgeRowsTest, TakesRowsApartAndNamesWhatBreaksTheForm) {
  using P = RowProblem;
  const struct {
    std::string row;
    std::optional<std::string> question;
    std::vector<std::string> answers;
    std::vector<RowProblem> problems;
  } cases[] = {
      {W("ПРИВЕТ.^"), W("ПРИВЕТ."), {}, {}},
      {W("ПРИВЕТ.^Привет!;Как дела?;"), W("ПРИВЕТ."), {W("Привет!"), W("Как дела?")}, {}},
      {"A;B.^X.;", "A;B.", {"X."}, {}},                  // a ";" in the question is no answer
      {"^Q^A;", "^Q", {"A"}, {}},                        // a first "^" is part of the question
      {"Q^A;^B;", "Q", {"A", "^B"}, {P::kSecondCaret}},  // a phrase that held "^"
      {"Q^A^B.^", "Q", {"A^B.^"}, {P::kUnclosedAnswer, P::kSecondCaret}},
      {"", std::nullopt, {}, {P::kEmptyRow}},
      {"no caret", std::nullopt, {}, {P::kNoCaret}},
      {"^", std::nullopt, {}, {P::kNoCaret}},
      {"Q^A;B", "Q", {"A", "B"}, {P::kUnclosedAnswer}},
      {"Q^;A;", "Q", {"", "A"}, {P::kEmptyAnswer}},
      {"Q^A;;", "Q", {"A", ""}, {P::kEmptyAnswer}},
      {"Q^A;;;B", "Q", {"A", "", "", "B"}, {P::kEmptyAnswer, P::kUnclosedAnswer}},
  };
  for (const auto& c : cases) {
    const RowParts parts = PartsOf(c.row);
    EXPECT_EQ(parts.question, c.question) << c.row;
    std::vector<std::string> answers;
    // A span only marks a place in the row, so its text has to be read from the same string that
    // was split.
    for (const AnswerSpan& answer : parts.answers) {
      answers.emplace_back(AnswerText(c.row, answer));
    }
    EXPECT_EQ(answers, c.answers) << c.row;
    EXPECT_EQ(ProblemsOf(c.row), c.problems) << c.row;
  }
}

// Every repaired row is well formed, and keeps all the text it can.
TEST(KnowledgeRowsTest, RepairsEachWayARowBreaksTheForm) {
  // The repairs work together. "Q^A^B.^" has its inner "^" turned into a space, its last one
  // dropped and the answer closed, which gives "Q^A B.;". In "Q^ ^ ;X;" the first answer is blank
  // once its "^" is gone, so it is dropped like an empty one. A row with neither question nor
  // answer text left gives nullopt.
  const struct {
    std::string row;
    std::optional<std::string> repaired;
  } cases[] = {
      {"", std::nullopt},        {"^", std::nullopt},    {" ^ ", std::nullopt},
      {"no caret", "no caret^"}, {"^Q", "Q^"},           {"Q^A", "Q^A;"},
      {"Q^;A;;", "Q^A;"},        {"Q^A^B.^", "Q^A B.;"},  // a phrase "a^b." learned as a question
      {"Q^A.^;X;", "Q^A.;X;"},   {"Q^ ^ ;X;", "Q^X;"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> repaired = RepairedRow(c.row);
    EXPECT_EQ(repaired, c.repaired) << c.row;
    if (repaired) {
      EXPECT_EQ(ProblemsOf(*repaired), std::vector<RowProblem>{}) << c.row;
    }
  }
}

// Folding goes to capitals and works on Windows-1251 bytes, one byte for one, hence W() around the
// Cyrillic literals.
TEST(KnowledgeRowsTest, FoldsCyrillicAndLatinLettersOnly) {
  EXPECT_EQ(FoldCase(W("привет, Hello! ёЁ жЖ яЯ")), W("ПРИВЕТ, HELLO! ЁЁ ЖЖ ЯЯ"));
  EXPECT_EQ(FoldCase(W("іїєґўђљњћџ")), W("ІЇЄҐЎЂЉЊЋЏ"));
  // Every byte: capitals, digits and signs stay; folding twice is folding once.
  for (int byte = 1; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    const std::string folded = FoldCase(one);
    EXPECT_EQ(FoldCase(folded), folded) << byte;
    const char32_t cp = Cp1251ToUnicode(static_cast<unsigned char>(byte));
    // The small Cyrillic letters lie together from U+0430 to U+045F, except U+0491, which has to
    // be named apart. A byte outside these ranges must come back unchanged, even a sign such as
    // the micro sign.
    const bool small = (cp >= U'a' && cp <= U'z') || (cp >= 0x430 && cp <= 0x45F) || cp == 0x491;
    EXPECT_EQ(folded != one, small) << byte;
  }
}

TEST(KnowledgeRowsTest, FindsTheFindQuestionRowAQuestion) {
  // Rows 0, 2 and 3 all ask "A.": the header is passed over and the first of the other two wins.
  // As row 0 can never be a match, 0 is free to mean that no row was found.
  const LineList knowledge{"A.^header;", "B.^x;", "A.^", "A.^y;"};
  EXPECT_EQ(FindQuestionRow(knowledge, "A."), 2u);  // never the header
  EXPECT_EQ(FindQuestionRow(knowledge, "B."), 1u);
  EXPECT_EQ(FindQuestionRow(knowledge, "C."), 0u);
}

std::vector<BackupSection> Sample() {
  std::string every_byte;
  for (int byte = 1; byte < 256; ++byte) {
    // A line break inside a row would split it in two when the text is read back. NUL is left out
    // by starting at 1.
    if (byte != '\r' && byte != '\n') every_byte += static_cast<char>(byte);
  }
  // The rows are picked to be mistaken for the backup's own lines: a section line, the closing
  // line, a comment, a leading backslash and empty rows. One section has no rows at all and must
  // still come back as a section.
  return {
      {"Base/Words.Dat", true, {W("Заголовок"), W("ПРИВЕТ.^Привет!;"), ""}},
      {"Base/W1.Dat",
       false,
       {"=== Base/X ===", "\\back slash", "=== end ===", "# not a comment", "", every_byte}},
      {"Base/Log.Tavrin", true, {}},
      {"D/Txt.Dat", false, {W("Привет!")}},
  };
}

void ExpectSame(const std::vector<BackupSection>& a, const std::vector<BackupSection>& b) {
  // The sizes must agree before the loop indexes b by the positions of a. ASSERT_EQ leaves only
  // this helper, and the calling test goes on.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].rtf, b[i].rtf) << a[i].name;
    EXPECT_EQ(a[i].rows, b[i].rows) << a[i].name;
  }
}

// Many answers to one row: each must cost about what the one before cost,
// and the rows come out as appending them one by one gives.
TEST(AnswerAdderTest, ManyAnswersCostLinearWorkAndGiveTheSameRows) {
  // Feeds the same answers to an AnswerAdder and to a plain reference that splits the whole row
  // again for each one, then returns the adder's own count of bytes worked.
  const auto merge = [](int answers, LineList* expected) {
    LineList rows{"header", W("ПРИВЕТ.^Да"), W("ПОКА.^")};
    *expected = rows;
    AnswerAdder adder(&rows);
    for (int i = 0; i < answers; ++i) {
      // Every numbered answer comes up twice, but not always in the same row. With 1000 answers,
      // number 2 comes at i = 2 and 502, both in row 1, so the second is refused; number 1 comes
      // at 1 in row 1 and at 501 in row 2, so both are added.
      for (const std::string& answer : {W("Да"), W("Ответ ") + std::to_string(i % (answers / 2))}) {
        const size_t row = 1 + static_cast<size_t>(i % 3 == 0);
        std::string target((*expected)[row]);
        const RowParts parts = PartsOf(target);
        bool known = false;
        for (const AnswerSpan& span : parts.answers) known |= AnswerText(target, span) == answer;
        EXPECT_EQ(adder.Add(row, answer), !known) << i;
        if (!known) AppendAnswer(&target, answer);
        expected->Set(row, target);
      }
    }
    // The adder's rows are compared only after this call, which has to come last.
    adder.WriteBack();
    EXPECT_EQ(rows, *expected);
    return adder.bytes_worked();
  };
  LineList expected;
  const size_t small = merge(1000, &expected);
  const size_t large = merge(2000, &expected);
  // Twice the answers should cost about twice the bytes; work that grew with the square would cost
  // four times. The limit of two and a half lies between, and counting bytes instead of time keeps
  // the result the same on a slow machine.
  EXPECT_LT(large, small * 5 / 2) << small << " then " << large;
}

// forget-row and the other commands that change one file save through here.
// Once the new file is in place, a failing flush of its folder must not read
// "it is as it was": run again, forget-row would remove a second row.
TEST(SaveLineListFileTest, AFailingFolderFlushLeavesTheSaveMadeButUnconfirmed) {
  TempDataFolder folder;
  folder.Write("Base/W2.Dat", "old\r\n");
  const DataFile file{"W2.Dat", folder.PathOf("Base/W2.Dat"), false, 0, LineList{"new"}};
  InjectWriteFailureForTesting(WriteStep::kFlushFolder);
  std::string error;
  // A Failure is caught here so that the injected fault is switched off below in either case and
  // cannot reach later tests.
  try {
    SaveLineListFile(file);
  } catch (const Failure& failure) {
    error = failure.message;
  }
  InjectWriteFailureForTesting(WriteStep::kNone);
  EXPECT_EQ(error, "");
  EXPECT_EQ(folder.Read("Base/W2.Dat"), "new\r\n");
  EXPECT_EQ(TakeUnconfirmedSaves(), std::vector<std::string>{file.path});
  // The first call took the list and emptied it.
  EXPECT_TRUE(TakeUnconfirmedSaves().empty());
}

TEST(BackupTextTest, ReadsBackWhatItWrote) {
  const std::string text = WriteBackupText(Sample(), "Made for a test.");
  EXPECT_TRUE(text.starts_with("# Besedka data backup"));
  // A row that starts like a section line or with a backslash gets one more backslash in front, so
  // reading can tell it from the backup's own lines. The empty third row of Words.Dat shows as the
  // blank line before the next section.
  EXPECT_NE(text.find("\n=== Base/Words.Dat (RTF) ===\nЗаголовок\nПРИВЕТ.^Привет!;\n\n"
                      "=== Base/W1.Dat (text) ===\n\\=== Base/X ===\n\\\\back slash\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(LooksLikeBackup(text));
  ExpectSame(ReadBackupText(text), Sample());

  // As an editor on another system may save it: CR LF, or Windows-1251.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ExpectSame(ReadBackupText(crlf), Sample());
  ExpectSame(ReadBackupText(W(text)), Sample());
}

TEST(BackupTextTest, TakesHandWrittenSections) {
  // No opening comment is needed, a section line also ends the section before it, and a blank line
  // may follow the closing one. A name keeps the letter case it was written in.
  const std::vector<BackupSection> sections =
      ReadBackupText("=== base/words.dat ===\nheader\n=== D/Txt.Dat (text) ===\n=== end ===\n\n");
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].name, "base/words.dat");
  EXPECT_TRUE(sections[0].rtf);
  EXPECT_EQ(sections[0].rows, std::vector<std::string>{"header"});
  EXPECT_FALSE(sections[1].rtf);
  EXPECT_TRUE(sections[1].rows.Empty());
  // A section line further down is not enough: here the text begins with a data row.
  EXPECT_FALSE(LooksLikeBackup("ПРИВЕТ.^Привет!;\n=== Base/W1.Dat ===\n"));
  EXPECT_FALSE(LooksLikeBackup(""));
}

TEST(BackupTextTest, RefusesWhatItCannotRestoreSoundly) {
  using namespace std::string_literals;
  // Each message is matched by a fragment. Line numbers count from 1 over the whole text, section
  // lines included. Names that differ only in letter case count as the same file. The last text
  // needs the s suffix, since a plain literal would end at its NUL.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"=== Base/Words.Dat ===\nrow\n", "no closing \"=== end ===\""},
      {"row\n=== Base/Words.Dat ===\n=== end ===\n", "line 1 of the backup comes before"},
      {"=== Base/Words.Dat ===\n=== end ===\nrow\n", "line 3 of the backup comes after"},
      {"=== Base/Words.Dat\n=== end ===\n", "line 1 of the backup is not a section line"},
      {"=== Base/../x ===\n=== end ===\n", "names Base/../x, not a file"},
      {"=== /etc/passwd ===\n=== end ===\n", "names /etc/passwd, not a file"},
      {"=== Other/x ===\n=== end ===\n", "names Other/x, not a file"},
      {"=== Base/Sub/x ===\n=== end ===\n", "names Base/Sub/x, not a file"},
      {"=== Base/W1.Dat ===\n=== Base/w1.dat ===\n=== end ===\n", "names Base/w1.dat a second"},
      {"=== Base/W1.Dat ===\nэмодзи 😀\n=== end ===\n", "line 2: 😀 (U+1F600)"},
      {"=== Base/W1.Dat ===\na\0b\n=== end ===\n"s, "Failed to Load Stream"},
  };
  for (const auto& c : cases) {
    try {
      ReadBackupText(c.text);
      // Reached only when the text was accepted, that is, when nothing was thrown.
      ADD_FAILURE() << "taken: " << c.text;
    } catch (const Failure& failure) {
      EXPECT_NE(failure.message.find(c.message), std::string::npos) << failure.message;
    }
  }
}

}  // namespace
}  // namespace besedka
