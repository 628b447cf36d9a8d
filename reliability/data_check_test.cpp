// The crash test is only as good as its checks: each must catch the damage
// it is there for.
#include "reliability/data_check.h"

#include <gtest/gtest.h>

#include "formats/rtf.h"
#include "testing/text.h"

namespace besedka {
namespace {

// Turns UTF-8 literals into the Windows-1251 rows the checks compare, in the order given. In the
// knowledge base cases the first row is the header, and a well-formed row after it is a question,
// "^", then answers each closed by ";".
FileRows R(std::initializer_list<const char*> utf8_rows) {
  FileRows rows;
  for (const char* row : utf8_rows) rows.push_back(W(row));
  return rows;
}

// The same two phrases in two forms: sentence case for answers and pool rows, capitals for
// question rows. Text outside these sets, such as "Чужой.", plays the part of something never
// sent.
Learned LearnedPhrases() {
  Learned learned;
  for (const char* phrase : {"Реплика 1.", "Реплика 2."}) learned.phrases.insert(W(phrase));
  for (const char* question : {"РЕПЛИКА 1.", "РЕПЛИКА 2."}) learned.questions.insert(W(question));
  return learned;
}

TEST(DataCheckTest, WholeSaveTakesOnlyWhatTheWriterWrote) {
  const FileRows rows = R({"Заголовок", "ПРИВЕТ.^Привет!;", ""});
  std::string whole;
  WriteRtf(LineList(rows), &whole);
  FileRows back;
  EXPECT_EQ(CheckWholeSave(whole, &back), "");
  EXPECT_EQ(back, rows);

  // Torn anywhere, or two versions run together: each loads tolerantly,
  // yet none is a whole save.
  std::string longer;
  WriteRtf(LineList(R({"Заголовок", "ПРИВЕТ.^Привет!;Здравствуй.;", ""})), &longer);
  // The third entry drops 12 bytes from the end of the longer save and adds the last 13 of the
  // shorter one, so it has a real beginning and a real end but is one byte longer than the longer
  // save. The last two are an empty file and plain text that was never written as RTF.
  const std::string torn[] = {
      whole.substr(0, whole.size() - 1),
      whole.substr(0, whole.size() / 2),
      longer.substr(0, longer.size() - 12) + whole.substr(whole.size() - 13),
      whole + longer,
      "",
      "Заголовок\r\n",
  };
  for (const std::string& bytes : torn) {
    EXPECT_NE(CheckWholeSave(bytes, &back), "") << bytes.size() << " bytes";
  }
}

TEST(DataCheckTest, KnowledgeBaseMayOnlyGainRowsAndAnswers) {
  const Learned learned = LearnedPhrases();
  // "Б.^" has no answer yet. In the accepted cases it may move to the end when it gains one, while
  // the rows left behind keep their order.
  const FileRows before = R({"Заголовок", "А.^Ответ.;", "Б.^", "В.^Ответ.;"});
  struct Case {
    FileRows after;
    bool ok;
  };
  const Case cases[] = {
      {before, true},
      // A new question row, then an association that moved "Б.^" to the end.
      {R({"Заголовок", "А.^Ответ.;", "В.^Ответ.;", "РЕПЛИКА 1.^", "Б.^Реплика 2.;"}), true},
      {R({"Заголовок", "А.^Ответ.;", "В.^Ответ.;", "Б.^Реплика 1.;Реплика 2.;"}), true},
      {R({"Заголовок", "А.^Ответ.;", "Б.^", "В.^Ответ.;", "РЕПЛИКА 2.^Реплика 1.;"}), true},
      // A row lost, or lost while another was added.
      {R({"Заголовок", "А.^Ответ.;", "В.^Ответ.;"}), false},
      {R({"Заголовок", "А.^Ответ.;", "В.^Ответ.;", "РЕПЛИКА 1.^"}), false},
      // The header changed; a row cut short; reordered; an answer never sent.
      {R({"", "А.^Ответ.;", "Б.^", "В.^Ответ.;"}), false},
      {R({"Заголовок", "А.^Отв", "Б.^", "В.^Ответ.;"}), false},
      {R({"Заголовок", "Б.^", "А.^Ответ.;", "В.^Ответ.;"}), false},
      {R({"Заголовок", "А.^Ответ.;", "В.^Ответ.;", "Б.^Чужой.;"}), false},
      {R({"Заголовок", "А.^Ответ.;", "Б.^", "В.^Ответ.;", "ЧУЖОЙ.^"}), false},
      {R({"Заголовок", "А.^Ответ.;", "Б.^", "В.^Ответ.;", "РЕПЛИКА 1.^Реплика"}), false},
  };
  for (const Case& c : cases) {
    const std::string fault = CheckKnowledgeBaseGrowth(before, c.after, learned);
    // An empty fault means the growth was accepted, so it must agree with the case's flag in both
    // directions.
    EXPECT_EQ(fault.empty(), c.ok) << fault << " / rows: " << c.after.size();
  }
}

TEST(DataCheckTest, AppendedFilesKeepTheirRowsInOrder) {
  const Learned learned = LearnedPhrases();
  const FileRows before = R({"Да.", "Нет."});
  EXPECT_EQ(CheckAppended(before, R({"Да.", "Нет.", "Реплика 2."}), &learned.phrases), "");
  // Without the phrase set only the old rows and their order matter, so an unknown new row passes
  // here and fails in the last check.
  EXPECT_EQ(CheckAppended(before, R({"Да.", "Нет.", "Что угодно"})), "");
  EXPECT_NE(CheckAppended(before, R({"Да."})), "");
  EXPECT_NE(CheckAppended(before, R({"Нет.", "Да."})), "");
  EXPECT_NE(CheckAppended(before, R({"Да.", "Нет.", "Чужой."}), &learned.phrases), "");
}

TEST(DataCheckTest, TurnsCutOffLeaveAPrefixOfTheirSteps) {
  // Two turns make four steps in order: "Раз." to the pool, "РАЗ." to the knowledge base, "Два."
  // to the pool, "ДВА." to the knowledge base. A case passes only when both files show the result
  // of some first part of that list. With all four done, "РАЗ." stands below "ДВА." because it
  // moved when it gained "Два." as an answer.
  const std::vector<LearningTurn> turns = {{W("Раз."), W("РАЗ.")}, {W("Два."), W("ДВА.")}};
  const struct {
    const char* name;
    FileRows pools;
    FileRows words;
    bool ok;
  } kCases[] = {
      {"nothing yet", R({"Да."}), R({"H"}), true},
      {"the first pool step", R({"Да.", "Раз."}), R({"H"}), true},
      {"the first turn", R({"Да.", "Раз."}), R({"H", "РАЗ.^"}), true},
      {"and the second pool step", R({"Да.", "Раз.", "Два."}), R({"H", "РАЗ.^"}), true},
      {"both turns, the second answering the first", R({"Да.", "Раз.", "Два."}),
       R({"H", "ДВА.^", "РАЗ.^Два.;"}), true},
      {"the knowledge base without the pool", R({"Да."}), R({"H", "РАЗ.^"}), false},
      {"the second turn's row, the first's pool step only", R({"Да.", "Раз."}),
       R({"H", "РАЗ.^", "ДВА.^"}), false},
      {"a turn skipped", R({"Да.", "Два."}), R({"H"}), false},
      {"an earlier turn's row lost", R({"Да.", "Раз.", "Два."}), R({"H", "ДВА.^"}), false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CheckTurnsInOrder(c.pools, c.words, turns).empty(), c.ok) << c.name;
  }
}

}  // namespace
}  // namespace besedka
