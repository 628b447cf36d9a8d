// The teacher against the learning turn: the same conversations taught whole
// and learned one line at a time must leave the same files, except where
// teaching keeps rules of its own; the table at the end shows each of those
// with what both sides leave.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data_files.h"
#include "engine/learning.h"
#include "engine/teaching.h"
#include "engine/text.h"
#include "platform/random.h"
#include "testing/memory_disk.h"
#include "testing/text.h"

namespace besedka {
namespace {

struct Files {
  LineList knowledge, question_pool, statement_pool;
};

// Conversations of Windows-1251 lines.
using Corpus = std::vector<std::vector<std::string>>;

Files TeachWhole(const Files& before, const Corpus& corpus) {
  Teacher teacher(before.knowledge, before.question_pool, before.statement_pool);
  for (const auto& conversation : corpus) {
    for (const std::string& line : conversation) teacher.Teach(line);
    teacher.EndConversation();
  }
  Teacher::Result taught = teacher.Finish();
  return {std::move(taught.knowledge), std::move(taught.question_pool),
          std::move(taught.statement_pool)};
}

// Each line typed as its formatted phrase, so that the known test sees the
// end punctuation teaching's question test sees, right after the computer
// said the line before. A conversation's first line follows nothing: it goes
// through the knowledge-base learning alone, which makes it a question as
// teaching does (a first turn of a run would learn nothing at all).
Files LearnLineByLine(const Files& before, const Corpus& corpus) {
  MemoryDisk disk;
  disk.Put(kKnowledgeBaseFile, before.knowledge);
  disk.Put(kQuestionPoolFile, before.question_pool);
  disk.Put(kStatementPoolFile, before.statement_pool);
  Random random;
  LineList knowledge_buffer;
  Learning learning(&disk, &random, &knowledge_buffer);
  for (const auto& conversation : corpus) {
    std::string previous;
    for (const std::string& line : conversation) {
      const std::string phrase = FormattedPhrase(line);
      std::string input = phrase;
      UpperCase(&input);
      std::string previous_upper = previous;
      UpperCase(&previous_upper);
      const LearningInput turn{phrase, phrase, input, previous, previous_upper};
      if (previous.empty()) {
        learning.LearnIntoKnowledgeBase(turn);
      } else {
        std::string reply;
        learning.AnswerAndLearn(turn, &reply);
      }
      previous = phrase;
    }
  }
  return {disk.Get(kKnowledgeBaseFile), disk.Get(kQuestionPoolFile), disk.Get(kStatementPoolFile)};
}

// The phrases of the random conversations, as a tree: a line always follows
// its parent, so every question it asks is new when it is first taught and
// every answer it gives is one its parent's rows learn (teaching would add an
// answer to a line already asked, or not add one a row already holds; the
// learning turn would not and would). A line ends in "?" exactly when its
// parent holds one, so the pool a line is drawn from is the one it is
// learned into. Some lines lack end punctuation, one ends in ",", one in "!"
// and one has a "?" before its end; roots have two-row forms below.
struct Phrase {
  const char* utf8;
  int parent;  // -1 for a root
};
constexpr Phrase kTree[] = {
    {"Привет!", -1},           // 0
    {"как дела?", -1},         // 1
    {"Ну? Давай", -1},         // 2
    {"да", -1},                // 3
    {"привет", 0},             // 4
    {"Hello мир", 0},          // 5
    {"хорошо, а у тебя?", 1},  // 6
    {"а ты?", 1},              // 7
    {"что давать?", 2},        // 8
    {"Ну да", 3},              // 9
    {"нет,", 3},               // 10
    {"?", 6},                  // 11
    {"Тоже хорошо", 9},        // 12
    {"Да!", 4},                // 13
    {"Что?", 11},              // 14
    {"ладно", 9},              // 15
};
constexpr int kPhrases = sizeof kTree / sizeof kTree[0];

// Rows a knowledge base may start with: roots asked once more, with or
// without answers from outside the tree, and rows no line asks. Each row
// asking a root makes the first row asking it change as rows move.
constexpr const char* kRowForms[] = {
    "ДА.^",
    "ДА.^Ага.;",
    "ПРИВЕТ!^Здравствуй.;",
    "КАК ДЕЛА?^Так себе.;Плохо.;",
    "НУ? ДАВАЙ.^",
    "без вопроса",
    "^ДА.",
    "ЧТО-ТО.^Да.;Ну да.;",
};
constexpr const char* kHeaders[] = {"Заголовок", "ДА.^Нет.;"};  // row 0 is never read
constexpr const char* kOutsidePhrases[] = {"Ясно.", "Что-что?", "Ну и ну."};

TEST(TeachingAgainstLearningTest, RandomTreeConversationsLeaveTheSameFiles) {
  // How often a line was taught again after the same line, and how often a
  // line got a second, different answer: the repeats worth comparing.
  size_t repeated_answers = 0, second_answers = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    Random random(seed);
    const auto below = [&random](int n) { return random.Draw(n); };
    Files before;
    before.knowledge.Add(W(kHeaders[below(2)]));
    for (int i = below(6); i > 0; --i) before.knowledge.Add(W(kRowForms[below(8)]));
    // Row 0 of a pool holds no line of the tree: teaching counts it as
    // holding, the learning turn does not.
    for (LineList* pool : {&before.question_pool, &before.statement_pool}) {
      pool->Add(W(kOutsidePhrases[below(3)]));
      for (int i = below(3); i > 0; --i) {
        const int drawn = below(kPhrases + 3);
        pool->Add(drawn < kPhrases ? FormattedPhrase(W(kTree[drawn].utf8))
                                   : W(kOutsidePhrases[drawn - kPhrases]));
      }
    }
    Corpus corpus(1 + below(8));
    std::vector<bool> taught_once(kPhrases, false), answered(kPhrases, false);
    for (auto& conversation : corpus) {
      std::vector<int> roots, children;
      for (int i = 0; i < kPhrases; ++i) {
        if (kTree[i].parent < 0) roots.push_back(i);
      }
      int at = roots[below(static_cast<int>(roots.size()))];
      while (true) {
        conversation.push_back(W(kTree[at].utf8));
        children.clear();
        for (int i = 0; i < kPhrases; ++i) {
          if (kTree[i].parent == at) children.push_back(i);
        }
        if (children.empty() || below(4) == 0) break;
        at = children[below(static_cast<int>(children.size()))];
        if (taught_once[at]) {
          ++repeated_answers;
        } else if (answered[kTree[at].parent]) {
          ++second_answers;
        }
        taught_once[at] = answered[kTree[at].parent] = true;
      }
    }

    const Files taught = TeachWhole(before, corpus);
    const Files learned = LearnLineByLine(before, corpus);
    ASSERT_EQ(taught.knowledge, learned.knowledge) << "seed " << seed;
    ASSERT_EQ(taught.question_pool, learned.question_pool) << "seed " << seed;
    ASSERT_EQ(taught.statement_pool, learned.statement_pool) << "seed " << seed;
  }
  // Without repeats there would be little to compare.
  EXPECT_GT(repeated_answers, 100u);
  EXPECT_GT(second_answers, 40u);
}

TEST(TeachingAgainstLearningTest, WhereTeachingKeepsRulesOfItsOwn) {
  enum Which { kKnowledge, kQuestionPool, kStatementPool };
  using Utf8Rows = std::vector<std::string_view>;
  const struct {
    const char* name;
    Utf8Rows knowledge, question_pool, statement_pool;
    std::vector<Utf8Rows> corpus;
    Which differs;  // the one file the two leave apart; the others agree
    Utf8Rows taught, learned;
  } kCases[] = {
      {"a line already asked still answers the line before",
       {"H", "НЕТ.^"},
       {},
       {},
       {{"Да", "Нет"}},
       kKnowledge,
       {"H", "НЕТ.^", "ДА.^Нет.;"},
       {"H", "НЕТ.^", "ДА.^"}},
      {"an answer a row already holds is not added again",
       {"H", "ДА.^Нет.;"},
       {},
       {},
       {{"Да", "Нет"}},
       kKnowledge,
       {"H", "ДА.^Нет.;", "НЕТ.^"},
       {"H", "НЕТ.^", "ДА.^Нет.;Нет.;"}},
      {"a pool's row 0 counts as holding the line",
       {"H"},
       {},
       {"Нет."},
       {{"Да", "Нет"}},
       kStatementPool,
       {"Нет."},
       {"Нет.", "Нет."}},
      {"the pool learned into is the one looked at, not the one drawn from",
       {"H"},
       {},
       {},
       {{"Да", "Как?"}, {"Да", "Как?"}},
       kStatementPool,
       {"Как?"},
       {"Как?", "Как?"}},
      {"an empty knowledge base gets a header",
       {},
       {},
       {},
       {{"Да"}},
       kKnowledge,
       {"Besedka knowledge base", "ДА.^"},
       {"ДА.^"}},
      // Both are free to treat a broken row as they like; the learning turn
      // lets the unclosed answer swallow the new one.
      {"an unclosed last answer is closed before the new one",
       {"H", "РАЗ.^Два."},
       {},
       {},
       {{"Раз.", "Три."}},
       kKnowledge,
       {"H", "ТРИ.^", "РАЗ.^Два.;Три.;"},
       {"H", "ТРИ.^", "РАЗ.^Два.Три.;"}},
  };
  for (const auto& c : kCases) {
    const Files before{Rows(c.knowledge), Rows(c.question_pool), Rows(c.statement_pool)};
    Corpus corpus;
    for (const Utf8Rows& conversation : c.corpus) {
      corpus.emplace_back();
      for (std::string_view line : conversation) corpus.back().push_back(W(line));
    }
    const Files taught = TeachWhole(before, corpus);
    const Files learned = LearnLineByLine(before, corpus);
    const LineList Files::*files[] = {&Files::knowledge, &Files::question_pool,
                                      &Files::statement_pool};
    for (int which = kKnowledge; which <= kStatementPool; ++which) {
      const LineList& by_teacher = taught.*files[which];
      const LineList& by_learning = learned.*files[which];
      if (which == c.differs) {
        EXPECT_EQ(by_teacher, Rows(c.taught)) << c.name;
        EXPECT_EQ(by_learning, Rows(c.learned)) << c.name;
      } else {
        EXPECT_EQ(by_teacher, by_learning) << c.name << ", file " << which;
      }
    }
  }
}

}  // namespace
}  // namespace besedka
