/*
 * Tests what teaching leaves in the knowledge base and the two pools, first on hand-written cases
 * with their expected rows, then on random ones. TeachAll runs a corpus through one teacher and
 * returns rows and counts together. For random corpora, TeachByScanning applies the same rule with
 * full scans, and its rows, their order and its counts must match the teacher's. Another test
 * measures bytes of work instead of time, and the last drives a QuestionIndex beside a plain list
 * searched by FindQuestionRow. Random draws come from fixed seeds in a fixed order, so adding or
 * reordering a draw changes the data after it.
 */
#include "engine/teaching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_files.h"
#include "engine/knowledge_base.h"
#include "engine/learning.h"
#include "engine/text.h"
#include "platform/random.h"
#include "testing/text.h"

namespace besedka {
namespace {

using Utf8Rows = std::vector<std::string_view>;

// TeachByScanning fills the same type, so the two ways of teaching can be compared field by field.
struct Taught {
  LineList knowledge, question_pool, statement_pool;
  TeachingCounts counts;
};

// Teaches `conversations` (each a list of lines) into the three files.
Taught TeachAll(const LineList& knowledge, const LineList& w1, const LineList& w2,
                const std::vector<Utf8Rows>& conversations) {
  // The teacher takes its rows by value, so these are copies and the caller's lists stay as they
  // were; TeachingTwiceAddsNothing compares against its own input afterwards.
  Teacher teacher(knowledge, w1, w2);
  for (const Utf8Rows& conversation : conversations) {
    // The tables are written in UTF-8 while the teacher works on Windows-1251, hence W on each
    // line.
    for (std::string_view line : conversation) teacher.Teach(W(line));
    teacher.EndConversation();
  }
  // Copied before Finish, after which the teacher is spent; counts() gives a reference into it.
  const TeachingCounts counts = teacher.counts();
  Teacher::Result result = teacher.Finish();
  return {std::move(result.knowledge), std::move(result.question_pool),
          std::move(result.statement_pool), counts};
}

// The expected rows fix the order of steps as well as the contents. After "Как дела?", the line
// "нормально" first appends НОРМАЛЬНО.^, and then the answered row moves behind it. In the case
// with three answers, ДА. moves last, then НЕТ. passes it, then ДА. passes НЕТ. again, which
// leaves ЛАДНО., НЕТ., ДА.
TEST(TeacherTest, LearnsEachLineAsTheLearningWould) {
  const struct {
    const char* what;
    // w1 is the question pool and w2 the statement pool, in the order the teacher takes them.
    Utf8Rows knowledge, w1, w2;
    std::vector<Utf8Rows> conversations;
    Utf8Rows knowledge_after, w1_after, w2_after;
    // These count additions, not lines: the case with three answers teaches six lines, yet has 0
    // questions because a row asks each of them already.
    size_t questions, answers, pool_rows;
  } kCases[] = {
      {"a new question",
       {"Заголовок"},
       {},
       {},
       {{"привет"}},
       {"Заголовок", "ПРИВЕТ.^"},
       {},
       {},
       1,
       0,
       0},
      {"a known question adds no row",
       {"Заголовок", "ПРИВЕТ.^Здравствуй.;"},
       {},
       {},
       {{"Привет."}},
       {"Заголовок", "ПРИВЕТ.^Здравствуй.;"},
       {},
       {},
       0,
       0,
       0},
      {"an answer joins the first row asking, which moves to the end",
       {"Заголовок", "КАК ДЕЛА?^Хорошо.;", "ДРУГОЕ.^", "КАК ДЕЛА?^Плохо.;"},
       {},
       {},
       {{"Как дела?", "нормально"}},
       {"Заголовок", "ДРУГОЕ.^", "КАК ДЕЛА?^Плохо.;", "НОРМАЛЬНО.^",
        "КАК ДЕЛА?^Хорошо.;Нормально.;"},
       {"Нормально."},
       {},
       1,
       1,
       1},
      {"an answer already there moves nothing",
       {"Заголовок", "КАК ДЕЛА?^Хорошо.;", "ХОРОШО.^"},
       {"Хорошо."},
       {},
       {{"Как дела?", "Хорошо."}},
       {"Заголовок", "КАК ДЕЛА?^Хорошо.;", "ХОРОШО.^"},
       {"Хорошо."},
       {},
       0,
       0,
       0},
      {"an answer a later row asking the same holds is not added again",
       {"Заголовок", "ДА.^Ладно.;", "ДА.^Хорошо.;"},
       {},
       {"Хорошо."},
       {{"Да", "Хорошо."}},
       {"Заголовок", "ДА.^Ладно.;", "ДА.^Хорошо.;", "ХОРОШО.^"},
       {},
       {"Хорошо."},
       1,
       0,
       0},
      {"a question mark anywhere in the line before chooses the question pool",
       {"Заголовок"},
       {},
       {},
       {{"Ну? Давай", "Давай", "Ладно"}},
       {"Заголовок", "НУ? ДАВАЙ.^Давай.;", "ЛАДНО.^", "ДАВАЙ.^Ладно.;"},
       {"Давай."},
       {"Ладно."},
       3,
       2,
       2},
      {"a pool row 0 counts as held",
       {"Заголовок"},
       {},
       {"Да."},
       {{"Нет", "Да"}},
       {"Заголовок", "ДА.^", "НЕТ.^Да.;"},
       {},
       {"Да."},
       2,
       1,
       0},
      {"a conversation's first line answers nothing",
       {"Заголовок"},
       {},
       {},
       {{"Раз"}, {"Два"}},
       {"Заголовок", "РАЗ.^", "ДВА.^"},
       {},
       {},
       2,
       0,
       0},
      {"an empty knowledge base gets a header first",
       {},
       {},
       {},
       {{"Раз"}},
       {"Besedka knowledge base", "РАЗ.^"},
       {},
       {},
       1,
       0,
       0},
      {"a row answered several times moves each time",
       {"Заголовок", "ДА.^", "НЕТ.^", "ЛАДНО.^"},
       {},
       {},
       {{"Да", "Нет"}, {"Нет", "Да"}, {"Да", "Ладно"}},
       {"Заголовок", "ЛАДНО.^", "НЕТ.^Да.;", "ДА.^Нет.;Ладно.;"},
       {},
       {"Нет.", "Да.", "Ладно."},
       0,
       3,
       3},
      {"a broken row's unclosed answer is closed first",
       {"Заголовок", "РАЗ.^Два."},
       {},
       {},
       {{"Раз.", "Три."}},
       {"Заголовок", "ТРИ.^", "РАЗ.^Два.;Три.;"},
       {},
       {"Три."},
       1,
       1,
       1},
  };
  for (const auto& c : kCases) {
    const Taught taught = TeachAll(Rows(c.knowledge), Rows(c.w1), Rows(c.w2), c.conversations);
    // Rows are compared in order, so a row with the right text in the wrong place fails too.
    EXPECT_EQ(taught.knowledge, Rows(c.knowledge_after)) << c.what;
    EXPECT_EQ(taught.question_pool, Rows(c.w1_after)) << c.what;
    EXPECT_EQ(taught.statement_pool, Rows(c.w2_after)) << c.what;
    EXPECT_EQ(taught.counts.questions, c.questions) << c.what;
    EXPECT_EQ(taught.counts.answers, c.answers) << c.what;
    EXPECT_EQ(taught.counts.pool_rows, c.pool_rows) << c.what;
  }
}

TEST(TeacherTest, TeachingTwiceAddsNothing) {
  // Two rows ask ДА.; after the first has learned an answer and moved, the
  // other is first.
  const std::vector<Utf8Rows> corpus = {
      {"Привет!", "привет", "как дела?", "хорошо, а у тебя?", "Тоже хорошо"},
      {"как дела?", "нормально", "привет"},
      {"да", "Ну да.", "да"},
  };
  const Taught once = TeachAll(Rows({"Заголовок", "ДА.^", "ДА.^Ага.;"}), {}, {}, corpus);
  // The second pass starts from the first one's files. There ДА.^Ага.; has become the first row
  // asking ДА., while "Ну да." sits in the row that moved behind it. A check of the first row
  // alone would add that answer again.
  const Taught twice = TeachAll(once.knowledge, once.question_pool, once.statement_pool, corpus);
  EXPECT_EQ(twice.knowledge, once.knowledge);
  EXPECT_EQ(twice.question_pool, once.question_pool);
  EXPECT_EQ(twice.statement_pool, once.statement_pool);
  EXPECT_EQ(twice.counts.questions + twice.counts.answers + twice.counts.pool_rows, 0u);
  // Conversations and lines count what was taught, new or not, so they are 3 and 5 + 3 + 3 = 11
  // even when nothing is added.
  EXPECT_EQ(twice.counts.conversations, 3u);
  EXPECT_EQ(twice.counts.lines, 11u);
}

// The same rule the plain way: scans, and each moved row deleted and added
// again at once. What the teacher does in linear time must come out the same.
Taught TeachByScanning(LineList knowledge, LineList w1, LineList w2,
                       const std::vector<std::vector<std::string>>& conversations) {
  Taught out;
  // The text must equal the header the teacher writes, since whole files are compared. Without it
  // the first question would land in row 0, which is not searched.
  if (knowledge.Empty()) knowledge.Add("Besedka knowledge base");
  for (const auto& conversation : conversations) {
    ++out.counts.conversations;
    std::string previous;
    for (const std::string& line : conversation) {
      ++out.counts.lines;
      const std::string phrase = FormattedPhrase(line);
      std::string question = phrase;
      UpperCase(&question);
      // A result of 0 means that no row asks the question, as row 0 is the header. The new row
      // goes in before the line before is answered, so the answered row ends up after it.
      if (FindQuestionRow(knowledge, question) == 0) {
        knowledge.Add(question + "^");
        ++out.counts.questions;
      }
      if (!previous.empty()) {
        LineList& pool = std::string_view(TargetPool(previous)) == kQuestionPoolFile ? w1 : w2;
        // The search starts at row 0, so a pool's first row counts as holding the phrase, unlike
        // the header of the knowledge base.
        if (std::find(pool.begin(), pool.end(), phrase) == pool.end()) {
          pool.Add(phrase);
          ++out.counts.pool_rows;
        }
        std::string asked = previous;
        UpperCase(&asked);
        bool held = false;
        // Every row asking the question is looked at, not just the first, because the first one
        // changes as rows move.
        for (size_t i = 1; i < knowledge.Count(); ++i) {
          if (QuestionOf(knowledge[i]) != asked) continue;
          // The extra 1 steps over the "^" after the question.
          const std::string_view answers = std::string_view(knowledge[i]).substr(asked.size() + 1);
          // An answer counts only when closed by ";". КАК ДЕЛА?^Хорошо. therefore holds none, and
          // "Хорошо." is still added to it; in НУ ДА.^Нет?;А only "Нет?" counts.
          for (size_t begin = 0, end; (end = answers.find(';', begin)) != answers.npos;
               begin = end + 1) {
            held = held || answers.substr(begin, end - begin) == phrase;
          }
        }
        const size_t first = FindQuestionRow(knowledge, asked);
        if (!held && first != 0) {
          // Copied before the delete takes the row out of the list; adding it back afterwards is
          // what moves it to the end.
          std::string row(knowledge[first]);
          knowledge.Delete(first);
          AppendAnswer(&row, phrase);
          knowledge.Add(row);
          ++out.counts.answers;
        }
      }
      previous = phrase;
    }
  }
  out.knowledge = std::move(knowledge);
  out.question_pool = std::move(w1);
  out.statement_pool = std::move(w2);
  return out;
}

// Random files and corpora from a few phrases, so that rows ask the same
// question, hold the same answers, are broken, and are answered again and
// again within one teaching.
TEST(TeacherTest, AgreesWithTheRuleAppliedLineByLine) {
  const std::vector<std::string> phrases = {W("Да"),      W("нет?"), W("Ну да"), W("Как дела?"),
                                            W("привет!"), W("А"),    W("хорошо")};
  // Besides ordinary rows there are an unclosed answer, a second "^", a row without "^" and one
  // that begins with it, so both sides must agree on broken rows too.
  const std::vector<std::string> row_forms = {
      W("ДА.^"),        W("ДА.^Нет?;"), W("НЕТ?^Да.;Ну да.;"), W("КАК ДЕЛА?^Хорошо."), W("А.^^"),
      W("без вопроса"), W("^ДА."),      W("ПРИВЕТ!^Да.;"),     W("НУ ДА.^Нет?;А")};
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    Random random(seed);
    const auto draw = [&random](const std::vector<std::string>& from) {
      return from[static_cast<size_t>(random.Draw(static_cast<int32_t>(from.size())))];
    };
    std::vector<std::string> knowledge = {"header"}, w1, w2;
    // Every tenth seed drops the header. A drawn row such as ДА.^ may then become row 0 and must
    // not be found as a question; if no row is drawn, the base is empty and both sides must add
    // the header.
    if (seed % 10 == 0) knowledge.clear();
    for (int i = random.Draw(12); i > 0; --i) knowledge.push_back(draw(row_forms));
    // Pools are compared with formatted phrases, so their rows are formatted here: a raw "привет!"
    // would not match the taught "Привет!".
    for (int i = random.Draw(4); i > 0; --i) w1.push_back(FormattedPhrase(draw(phrases)));
    for (int i = random.Draw(4); i > 0; --i) w2.push_back(FormattedPhrase(draw(phrases)));
    std::vector<std::vector<std::string>> corpus(1 + random.Draw(8));
    for (auto& conversation : corpus) {
      for (int i = 1 + random.Draw(6); i > 0; --i) conversation.push_back(draw(phrases));
    }

    // Braces are needed: in parentheses, LineList(knowledge) and the others would read as
    // parameters and declare a function.
    Teacher teacher{LineList(knowledge), LineList(w1), LineList(w2)};
    for (const auto& conversation : corpus) {
      for (const std::string& line : conversation) teacher.Teach(line);
      teacher.EndConversation();
    }
    const TeachingCounts counts = teacher.counts();
    const Teacher::Result taught = teacher.Finish();
    const Taught expected =
        TeachByScanning(LineList(knowledge), LineList(w1), LineList(w2), corpus);
    ASSERT_EQ(taught.knowledge, expected.knowledge) << seed;
    ASSERT_EQ(taught.question_pool, expected.question_pool) << seed;
    ASSERT_EQ(taught.statement_pool, expected.statement_pool) << seed;
    EXPECT_EQ(counts.conversations, expected.counts.conversations) << seed;
    EXPECT_EQ(counts.lines, expected.counts.lines) << seed;
    EXPECT_EQ(counts.questions, expected.counts.questions) << seed;
    EXPECT_EQ(counts.answers, expected.counts.answers) << seed;
    EXPECT_EQ(counts.pool_rows, expected.counts.pool_rows) << seed;
  }
}

// One question answered again and again, by one row or by many rows asking
// it: each answer must cost about what the one before cost, not the length
// of all the answers before it.
TEST(TeacherTest, ManyAnswersToOneQuestionCostLinearWork) {
  struct Case {
    const char* name;
    bool many_rows;  // the knowledge base holds a row asking it per answer
  };
  for (const Case& c : {Case{"one row", false}, Case{"many rows", true}}) {
    const auto work = [&c](int answers) {
      std::vector<std::string> knowledge = {"header"};
      // One row per answer, all alike. Each answered row moves to the end and leaves the next one
      // first, so the answers go once round all the rows instead of piling up in one.
      if (c.many_rows) knowledge.resize(1 + answers, W("ПРИВЕТ.^Здравствуй.;"));
      Teacher teacher{LineList(knowledge), LineList(), LineList()};
      for (int i = 0; i < answers; ++i) {
        teacher.Teach(W("Привет"));
        // The number makes each answer new, so none is skipped as already held; the count below
        // confirms it.
        teacher.Teach(W("Ответ номер ") + std::to_string(i));
        // Ends the pair, so that the next "Привет" is not learned as an answer to this line.
        teacher.EndConversation();
      }
      EXPECT_EQ(teacher.counts().answers, static_cast<size_t>(answers)) << c.name;
      return teacher.bytes_worked();
    };
    const size_t small = work(2000);
    const size_t large = work(4000);
    // Twice the answers should cost about twice the bytes, while copying or rereading all earlier
    // answers would cost about four times. The limit of 2.5 lies between the two.
    EXPECT_LT(large, small * 5 / 2) << c.name << ": " << small << " then " << large;
  }
}

// The index must answer as FindQuestionRow does on the same rows, whatever
// mix of adds and moves came before.
TEST(QuestionIndexTest, AgreesWithFindQuestionRow) {
  // "А." and "А" differ only in the full stop and must stay separate questions.
  const char* kQuestions[] = {"А.", "Б.", "В?", "Г!", "А"};
  Random random(7);
  std::vector<std::string> rows = {"header", "no caret", "^lead"};
  // Eight rows drawn from five questions mean that at least one question is asked by several rows
  // from the start.
  for (int i = 0; i < 8; ++i) rows.push_back(W(kQuestions[random.Draw(5)]) + "^");
  QuestionIndex index{LineList(rows)};
  LineList plain(rows);
  for (int step = 0; step < 300; ++step) {
    const std::string question = W(kQuestions[random.Draw(5)]);
    const size_t found = FindQuestionRow(plain, question);
    const std::optional<std::string_view> first = index.FirstAsking(question);
    // Once this holds, a nonzero found guarantees that first has a value, which the move below
    // relies on.
    ASSERT_EQ(first.has_value(), found != 0) << step;
    if (first) {
      ASSERT_EQ(*first, plain[found]) << step;
    }
    if (random.Draw(2) == 0 && found != 0) {
      // The sum is a new string, as MoveFirstToEnd needs a row that is no view of its own rows.
      // Each move adds "x;", so А.^ becomes А.^x; and then А.^x;x;, and rows asking the same
      // question can be told apart by their text.
      index.MoveFirstToEnd(question, std::string(*first) + "x;");
      std::string moved = std::string(plain[found]) + "x;";
      plain.Delete(found);
      plain.Add(moved);
    } else {
      index.Add(question + "^");
      plain.Add(question + "^");
    }
  }
  // Counted before TakeRows, which spends the index. Slots left behind by moves must not be
  // counted or come back as rows.
  EXPECT_EQ(index.Count(), plain.Count());
  EXPECT_EQ(index.TakeRows(), plain);
}

}  // namespace
}  // namespace besedka
