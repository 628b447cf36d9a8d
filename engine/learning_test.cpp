/*
 * Runs the phrase helpers and whole learning turns against tables of cases, with an in-memory disk
 * standing in for the files. The helpers come first because the turn tests bypass StoredPhrase:
 * they pass the raw phrase, its stored form and the upper-cased texts by hand, so a case can make
 * them differ as an echo does. The turn tests put rows on the disk, call Learning and compare the
 * files afterwards. The last test also compares the order of loads and saves, which the final rows
 * cannot show.
 */
#include "engine/learning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data_files.h"
#include "engine/random_row.h"
#include "engine/text.h"
#include "testing/memory_disk.h"
#include "testing/text.h"

namespace besedka {
namespace {

// Breaks are dropped at the end only, so a leading one still becomes a space. CR LF counts as one
// break: one pair gives one space, and two pairs in a row give two.
TEST(OneLineTest, LineBreaksLeaveTheStoredForm) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"Привет.", "Привет."},
      {"Привет!\r\n", "Привет!"},
      {"Привет!\r\n\r\n", "Привет!"},
      {"Раз\r\nдва\nтри\rчетыре", "Раз два три четыре"},
      {"Раз\r\n\r\nдва", "Раз  два"},
      {"\r\nРаз", " Раз"},
      {"\r\n", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(OneLine(W(c.in)), W(c.out)) << c.in;
}

// The order matters: once the breaks are gone, "Что?" ends in its own mark and gains no ".". Input
// of nothing but breaks returns before FormattedPhrase is called, so it stays empty instead of
// gaining punctuation.
TEST(StoredPhraseTest, TheInputOnOneLineThenFormatted) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"привет", "Привет."}, {"Что?\r\n", "Что?"},  // shown as "Что?" CR LF "."
      {"да,\r\n", "Да."},    {"раз\r\nдва\r\n", "Раз два."}, {"\r\n", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(StoredPhrase(W(c.in)), W(c.out)) << c.in;
}

// The two choices differ for a "?" inside the text: "Как? Да." draws from the statement pool,
// while "Ну? Давай." as a previous reply sends the phrase to the question pool.
TEST(PoolChoiceTest, DrawByTheLastByteLearnByAnyQuestionMark) {
  EXPECT_STREQ(DrawnPool(W("Как дела?")), kQuestionPoolFile);
  EXPECT_STREQ(DrawnPool(W("Как? Да.")), kStatementPoolFile);
  EXPECT_STREQ(DrawnPool(W("Да!")), kStatementPoolFile);
  EXPECT_STREQ(DrawnPool(W("Что?\r\n.")), kStatementPoolFile);  // an echo
  EXPECT_STREQ(TargetPool(W("Ну? Давай.")), kQuestionPoolFile);
  EXPECT_STREQ(TargetPool(W("Как дела?")), kQuestionPoolFile);
  EXPECT_STREQ(TargetPool(W("Ясно.")), kStatementPoolFile);
  EXPECT_STREQ(TargetPool(""), kStatementPoolFile);
}

// The knowledge-base learning, fed the phrase, the input and the previous
// reply directly; several calls stand for several turns.
TEST(KnowledgeBaseLearningTest, QuestionsAndAssociations) {
  // One turn. The stored form is given only for echoes, where the phrase still holds line breaks
  // that no row can hold.
  struct Call {
    const char* phrase;
    const char* current_input;
    const char* previous_reply_upper;
    const char* stored = nullptr;  // the phrase's stored form when it differs
  };
  // In the case of duplicate questions, "ХОРОШО.^" is first added as row 4. The search for "КАК?"
  // then stops at row 1, and that row is deleted and added again at the end with "Хорошо.;", while
  // the second "КАК?" row stays untouched. With an empty file the first "ДА.^" becomes row 0,
  // which the search skips, so the next turn adds it again.
  const struct {
    const char* name;
    std::vector<std::string_view> before;
    std::vector<Call> calls;
    std::vector<std::string_view> after;
  } kCases[] = {
      {"unpunctuated phrase is never known",
       {"H"},
       {{"Да.", "ДА", "ХМ."}, {"Да.", "ДА", "ХМ."}, {"Да.", "ДА", "ХМ."}},
       {"H", "ДА.^", "ДА.^", "ДА.^"}},
      {"punctuated phrase becomes a question once",
       {"H"},
       {{"Да.", "ДА.", "ХМ."}, {"Да.", "ДА.", "ХМ."}},
       {"H", "ДА.^"}},
      {"known phrase adds no association either",
       {"H", "ДА.^", "ХМ.^"},
       {{"Да.", "ДА.", "ХМ."}},
       {"H", "ДА.^", "ХМ.^"}},
      {"previous reply that is no question",
       {"H", "КАК ДЕЛА?^"},
       {{"Нет.", "НЕТ", "ЧТО?"}},
       {"H", "КАК ДЕЛА?^", "НЕТ.^"}},
      {"no previous reply", {"H", "НЕТ.^"}, {{"Нет.", "НЕТ", ""}}, {"H", "НЕТ.^", "НЕТ.^"}},
      {"the first of duplicate questions is extended and moved to the end",
       {"H", "КАК?^А.;", "ДА.^", "КАК?^Б.;"},
       {{"Хорошо.", "ХОРОШО", "КАК?"}},
       {"H", "ДА.^", "КАК?^Б.;", "ХОРОШО.^", "КАК?^А.;Хорошо.;"}},
      {"the new row can be the one answered",
       {"H"},
       {{"Хорошо.", "ХОРОШО", "ХОРОШО."}},
       {"H", "ХОРОШО.^Хорошо.;"}},
      {"an empty file: the first row is the header from then on",
       {},
       {{"Да.", "ДА.", "ХМ."}, {"Да.", "ДА.", "ХМ."}},
       {"ДА.^", "ДА.^"}},
      {"the question keeps Latin letters as typed",
       {"H"},
       {{"Hello мир.", "Hello МИР", ""}},
       {"H", "Hello МИР.^"}},
      {"rows without a question are never equal",
       {"H", "ДА.", "^ДА.^"},
       {{"Да.", "ДА.", "ДА."}},
       {"H", "ДА.", "^ДА.^", "ДА.^Да.;"}},
      // The echo's input keeps its line break, so it equals no question: a
      // new row each time, and the association runs.
      {"an echoed question is never known",
       {"H", "ЧТО?^", "НУ?^"},
       {{"Что?\r\n.", "ЧТО?\r\n", "НУ?", "Что?"}},
       {"H", "ЧТО?^", "ЧТО?^", "НУ?^Что?;"}},
      {"an echo is stored on one line",
       {"H"},
       {{"Раз\r\nдва\r\n.", "РАЗ\r\nДВА\r\n", "", "Раз два."},
        {"Раз\r\nдва\r\n.", "РАЗ\r\nДВА\r\n", "РАЗ ДВА.", "Раз два."}},
       {"H", "РАЗ ДВА.^", "РАЗ ДВА.^Раз два.;"}},
  };
  for (const auto& c : kCases) {
    // The disk is new for each case but shared by its calls, so a later call reads the rows that
    // an earlier one saved.
    MemoryDisk disk;
    disk.Put(kKnowledgeBaseFile, Rows(c.before));
    Random random;
    LineList knowledge;
    Learning learning(&disk, &random, &knowledge);
    for (const Call& call : c.calls) {
      const char* stored = call.stored != nullptr ? call.stored : call.phrase;
      // The raw previous reply can stay empty here: this entry point never chooses a pool, and
      // only the upper-cased reply decides the association.
      learning.LearnIntoKnowledgeBase(
          {W(call.phrase), W(stored), W(call.current_input), "", W(call.previous_reply_upper)});
    }
    EXPECT_EQ(disk.Get(kKnowledgeBaseFile), Rows(c.after)) << c.name;
  }
}

// The pool step with everything it reads and writes.
TEST(PoolStepTest, DrawContainmentAndPoolLearning) {
  // w1 is the question pool and w2 the statement pool. Only the drawn pool is checked for the
  // phrase, so a target pool that already holds it gets a second copy, as in the "twice over"
  // case.
  const struct {
    const char* name;
    const char* phrase;
    const char* current_input;
    const char* previous_reply;
    std::vector<std::string_view> w1_before, w2_before;
    std::vector<std::string_view> w1_after, w2_after;
    // False only where the turn returns before the knowledge base is read: the drawn pool lacks
    // the phrase and there is no previous reply.
    bool question_learned;
    const char* stored = nullptr;  // the phrase's stored form when it differs
  } kCases[] = {
      {"first turn, phrase not in the pool: nothing learned",
       "Да.",
       "ДА",
       "",
       {"Что?"},
       {"Ясно."},
       {"Что?"},
       {"Ясно."},
       false},
      {"first turn, phrase in the pool: a question but no pool row",
       "Да.",
       "ДА",
       "",
       {"Что?"},
       {"Ясно.", "Да."},
       {"Что?"},
       {"Ясно.", "Да."},
       true},
      {"row 0 does not count as holding it",
       "Да.",
       "ДА",
       "Хм.",
       {"Что?"},
       {"Да.", "Ясно."},
       {"Что?"},
       {"Да.", "Ясно.", "Да."},
       true},
      {"a question mark anywhere in the previous reply",
       "Да.",
       "ДА",
       "Ну? Давай.",
       {"Что?"},
       {"Ясно."},
       {"Что?", "Да."},
       {"Ясно."},
       true},
      {"drawn from the question pool, learned into the statement pool twice over",
       "Как?",
       "КАК?",
       "Да.",
       {"Что?"},
       {"Ясно.", "Как?"},
       {"Что?"},
       {"Ясно.", "Как?", "Как?"},
       true},
      {"held by the drawn pool, missing from the target pool",
       "Как?",
       "КАК?",
       "Да.",
       {"Что?", "Как?"},
       {"Ясно."},
       {"Что?", "Как?"},
       {"Ясно."},
       true},
      // The echo ends in ".", after its line break: the statement pool is
      // drawn, and no row (a row holds no line break) holds the phrase.
      {"an echoed question: drawn from statements, held by no row",
       "Как?\r\n.",
       "КАК?\r\n",
       "Да.",
       {"Что?", "Как?"},
       {"Ясно.", "Как?"},
       {"Что?", "Как?"},
       {"Ясно.", "Как?", "Как?"},
       true,
       "Как?"},
      {"an echo learned into the question pool on one line",
       "Раз\r\nдва\r\n.",
       "РАЗ\r\nДВА\r\n",
       "Ну?",
       {"Что?"},
       {"Ясно.", "Раз два."},
       {"Что?", "Раз два."},
       {"Ясно.", "Раз два."},
       true,
       "Раз два."},
  };
  for (const auto& c : kCases) {
    MemoryDisk disk;
    disk.Put(kKnowledgeBaseFile, Rows({"H"}));
    disk.Put(kQuestionPoolFile, Rows(c.w1_before));
    disk.Put(kStatementPoolFile, Rows(c.w2_before));
    // Taken before the turn, which may add a row to this same pool; the expected reply has to be
    // drawn from the rows as they were at the draw.
    const LineList drawn_pool = disk.Get(DrawnPool(W(c.phrase)));
    const char* stored = c.stored != nullptr ? c.stored : c.phrase;
    // Equal seeds let the second generator repeat the draw that the turn makes with the first.
    Random random(12345), expected_draw(12345);
    LineList knowledge;
    std::string reply = "old";
    // The upper-cased previous reply is empty, so no association runs and the knowledge base can
    // gain one row at most.
    Learning(&disk, &random, &knowledge)
        .AnswerAndLearn({W(c.phrase), W(stored), W(c.current_input), W(c.previous_reply), ""},
                        &reply);
    EXPECT_EQ(reply, RandomRow(drawn_pool, &expected_draw)) << c.name;
    EXPECT_EQ(disk.Get(kQuestionPoolFile), Rows(c.w1_after)) << c.name;
    EXPECT_EQ(disk.Get(kStatementPoolFile), Rows(c.w2_after)) << c.name;
    // The base starts with its header alone, so two rows mean that the question was added.
    EXPECT_EQ(disk.Get(kKnowledgeBaseFile).Count(), c.question_learned ? 2u : 1u) << c.name;
  }
}

// The phrase is not in the empty pool and there is no previous reply, so the turn ends after the
// draw; no other file is needed on the disk. The old reply must still be overwritten.
TEST(PoolStepTest, AnEmptyPoolGivesAnEmptyReply) {
  MemoryDisk disk;
  disk.Put(kStatementPoolFile, LineList{});
  Random random;
  LineList knowledge;
  std::string reply = "old";
  Learning(&disk, &random, &knowledge).AnswerAndLearn({"X.", "X.", "X", "", ""}, &reply);
  EXPECT_EQ(reply, "");
}

// A disk on which every file is every other under another name.
class AliasingDisk : public MemoryDisk {
 public:
  // Only the answer about names changes; the rows stay apart under each name. That is enough for
  // SavesCanWait to refuse whenever a pool is to be saved.
  bool SameFile(const std::string&, const std::string&) override { return true; }
};

// Each file is saved once a turn, the pool with the knowledge base, unless
// the files could then differ from saves made after each change: a phrase
// holding a NUL byte (which a real file does not give back, and the
// association looks at the file as given back), or a pool that is the
// knowledge base itself. Those turns save at each change, as they come.
TEST(LearningSavesTest, OnceAFileUnlessSavingAtEachChangeCouldDiffer) {
  const struct {
    const char* name;
    bool aliasing;
    // A std::string with an explicit length, since a plain literal would end at its NUL: two bytes
    // for each Cyrillic letter, one for the NUL and one for the "." make 6.
    std::string phrase;
    // The phrase ends in ".", so W2 is drawn from; the previous reply "Как?" holds a "?", so W1 is
    // learned into. When saves cannot wait, W1 is saved before Words is first loaded, and Words is
    // saved once for the new row and once for the moved one, with loads between.
    std::vector<std::string> effects;
  } kCases[] = {
      {"together",
       false,
       "Ну.",
       {"load Base\\W2.Dat", "load Base\\W1.Dat", "load Base\\Words.Dat", "save Base\\W1.Dat",
        "save Base\\Words.Dat"}},
      {"a NUL byte",
       false,
       std::string("Н\0у.", 6),
       {"load Base\\W2.Dat", "load Base\\W1.Dat", "save Base\\W1.Dat", "load Base\\Words.Dat",
        "save Base\\Words.Dat", "load Base\\Words.Dat", "load Base\\Words.Dat",
        "save Base\\Words.Dat"}},
      {"the pool is the knowledge base",
       true,
       "Ну.",
       {"load Base\\W2.Dat", "load Base\\W1.Dat", "save Base\\W1.Dat", "load Base\\Words.Dat",
        "save Base\\Words.Dat", "load Base\\Words.Dat", "load Base\\Words.Dat",
        "save Base\\Words.Dat"}},
  };
  for (const auto& c : kCases) {
    AliasingDisk aliasing;
    MemoryDisk plain;
    // A reference, so that the AliasingDisk is used in place and its SameFile override stays in
    // effect.
    MemoryDisk& disk = c.aliasing ? aliasing : plain;
    disk.Put(kKnowledgeBaseFile, Rows({"H", "КАК?^"}));
    disk.Put(kQuestionPoolFile, Rows({"Что?"}));
    disk.Put(kStatementPoolFile, Rows({"Ясно."}));
    Random random;
    LineList knowledge;
    std::string reply;
    const std::string phrase = W(c.phrase);
    std::string question = phrase;
    UpperCase(&question);
    Learning(&disk, &random, &knowledge)
        .AnswerAndLearn({phrase, phrase, question, W("Как?"), W("КАК?")}, &reply);
    // Compared before the files are read back below, so the log holds just what the turn itself
    // did.
    EXPECT_EQ(disk.log(), c.effects) << c.name;
    // Whichever way, the same files.
    EXPECT_EQ(disk.Get(kKnowledgeBaseFile),
              (LineList{"H", question + "^", W("КАК?^") + phrase + ";"}))
        << c.name;
  }
}

}  // namespace
}  // namespace besedka
