#include "engine/knowledge_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/test_util.h"
#include "engine/text.h"
#include "testing/text.h"

namespace besedka {
namespace {

TEST(QuestionOfTest, TextBeforeTheFirstCaretAfterTheFirstByte) {
  const struct {
    const char* row;
    const char* question;  // nullptr: the row has none
  } kCases[] = {
      {"ПРИВЕТ.^", "ПРИВЕТ."}, {"ПРИВЕТ.^Привет!;Как дела?;", "ПРИВЕТ."},
      {"A;B.^X.;", "A;B."},    {"A^B.^", "A"},
      {"^A^B;", "^A"},         {"^^", "^"},
      {"^ABC;", nullptr},      {"ABC", nullptr},
      {"", nullptr},
  };
  for (const auto& c : kCases) {
    const std::string row = W(c.row);
    const auto question = QuestionOf(row);
    if (c.question == nullptr) {
      EXPECT_FALSE(question.has_value()) << c.row;
    } else {
      ASSERT_TRUE(question.has_value()) << c.row;
      EXPECT_EQ(*question, W(c.question)) << c.row;
    }
  }
}

TEST(AppendAnswerTest, ClosesAnUnclosedLastAnswerFirst) {
  const struct {
    const char* row;
    const char* after;  // after appending "Да."
  } kCases[] = {
      {"ВОПРОС?^", "ВОПРОС?^Да.;"},
      {"ВОПРОС?^Нет.;", "ВОПРОС?^Нет.;Да.;"},
      {"ВОПРОС?^Нет.", "ВОПРОС?^Нет.;Да.;"},
      {"ВОПРОС?^Нет.;Может", "ВОПРОС?^Нет.;Может;Да.;"},
      // A "^" after the question's is answer text: its answer is unclosed.
      {"ВОПРОС?^^", "ВОПРОС?^^;Да.;"},
      {"ВОПРОС?^Нет^", "ВОПРОС?^Нет^;Да.;"},
      // The question's own ";" closes no answer.
      {"А;Б^", "А;Б^Да.;"},
      // Without a question there is no answer to close.
      {"^ВОПРОС", "^ВОПРОСДа.;"},
      {"", "Да.;"},
  };
  for (const auto& c : kCases) {
    std::string row = W(c.row);
    AppendAnswer(&row, W("Да."));
    EXPECT_EQ(row, W(c.after)) << c.row;
  }
}

std::optional<std::string> LookUpUtf8(std::vector<std::string_view> rows, std::string_view input,
                                      uint32_t seed = 1) {
  Random random(seed);
  return LookUp(Rows(rows), W(input), &random);
}

TEST(LookUpTest, WhichRowAnswers) {
  const struct {
    std::vector<std::string_view> rows;
    const char* input;
    const char* answer;  // nullptr: no answer
  } kCases[] = {
      {{}, "ПРИВЕТ.", nullptr},
      {{"Заголовок"}, "ПРИВЕТ.", nullptr},
      {{"ПРИВЕТ.^Здравствуй.;"}, "ПРИВЕТ.", nullptr},  // row 0 is the header
      {{"", "ПРИВЕТ.^Здравствуй.;"}, "ПРИВЕТ. КАК ДЕЛА?", "Здравствуй."},
      {{"", "ПРИВЕТ.^Здравствуй.;"}, "ПРИВЕТ", nullptr},
      {{"", "ПРИВЕТ.^Здравствуй.;"}, "ПРИВЕТ!", nullptr},
      {{"", "ПРИВЕТ.^Здравствуй.;"}, "ПРИВЕТ КАК ДЕЛА", nullptr},
      // A row ending in its "^" has no answers; a later one with answers is used.
      {{"", "ПРИВЕТ.^", "ПРИВЕТ.^Привет!;"}, "ПРИВЕТ.", "Привет!"},
      {{"", "ПРИВЕТ.^"}, "ПРИВЕТ.", nullptr},
      // File order is priority.
      {{"", "КАК ДЕЛА?^Хорошо.;", "ПРИВЕТ.^Привет!;"}, "ПРИВЕТ. КАК ДЕЛА?", "Хорошо."},
      {{"", "ДА.^Ага.;"}, "ПРАВДА.", "Ага."},
      {{"", "АГА.^Угу.;"}, "ААГА.", nullptr},
      {{"", "АГА.^Угу.;"}, "ХАГА.", "Угу."},
      {{"", "hello.^Hi.;"}, "hello.", "Hi."},
      {{"", "hello.^Hi.;"}, "HELLO.", nullptr},
      {{"", "?^Вопрос?;"}, "А ЧТО?", "Вопрос?"},
      // Malformed rows are passed over without harm.
      {{"", "", "ABC", "^ABC;", "Q.^B.^", "Q.^Ok;"}, "ABC ^ABC; Q.^B.^", "Ok"},
      {{"", "Q.^B.^"}, "Q.", nullptr},
  };
  for (const auto& c : kCases) {
    const auto answer = LookUpUtf8(c.rows, c.input);
    if (c.answer == nullptr) {
      EXPECT_FALSE(answer.has_value()) << c.input;
    } else {
      ASSERT_TRUE(answer.has_value()) << c.input;
      EXPECT_EQ(*answer, W(c.answer)) << c.input;
    }
  }
}

TEST(LookUpTest, AnswerNumberingCountsEverySemicolonOfTheRow) {
  const struct {
    const char* row;
    const char* input;
    std::vector<const char*> by_draw;  // the answer for draw 0, 1, ...
  } kCases[] = {
      {"Q.^A;B;C;", "Q.", {"A", "B", "C"}},
      {"Q.^A;B;A;", "Q.", {"A", "B", "A"}},
      {"Q.^Один.;", "Q.", {"Один."}},
      {"A;B.^X.;", "A;B.", {"X.", "B.^X."}},
      // An empty answer runs on to the next ";".
      {"Q.^;.;", "Q.", {";.", "."}},
      // An unclosed last answer is never drawn; the row ends every answer.
      {"Q.^A;B", "Q.", {"A"}},
      {"Q.^B.^A;", "Q.", {"B.^A"}},
  };
  for (const auto& c : kCases) {
    const auto n = static_cast<int32_t>(c.by_draw.size());
    for (int32_t draw = 0; draw < n; ++draw) {
      const uint32_t seed = SeedForFirstDraw(n, draw);
      Random random(seed);
      const auto answer = LookUp(Rows({"", c.row}), W(c.input), &random);
      ASSERT_TRUE(answer.has_value()) << c.row;
      EXPECT_EQ(*answer, W(c.by_draw[draw])) << c.row << " draw " << draw;
      Random one_draw(seed);
      one_draw.Draw(n);
      EXPECT_EQ(random.seed(), one_draw.seed()) << "exactly one draw for " << c.row;
    }
  }
}

TEST(LookUpTest, NoDrawWithoutAnAnswer) {
  Random random(77);
  EXPECT_FALSE(LookUp(Rows({"", "Q.^A;"}), "X", &random).has_value());
  EXPECT_EQ(random.seed(), 77u);
}

// Rows made of "^", ";" and one letter, in every arrangement up to six bytes:
// the lookup never reads past a row and every answer is a piece of its row.
TEST(LookUpTest, AnyRowIsSafe) {
  const char kBytes[] = {'^', ';', 'A'};
  for (int length = 0; length <= 6; ++length) {
    int arrangements = 1;
    for (int i = 0; i < length; ++i) arrangements *= 3;
    for (int code = 0; code < arrangements; ++code) {
      std::string row;
      for (int i = 0, rest = code; i < length; ++i, rest /= 3) row.push_back(kBytes[rest % 3]);
      for (uint32_t seed = 0; seed < 4; ++seed) {
        Random random(seed);
        const auto answer = LookUp(LineList{"", row}, row + "A^;", &random);
        if (answer) {
          EXPECT_NE(row.find(*answer), std::string::npos) << row;
        }
      }
    }
  }
}

}  // namespace
}  // namespace besedka

namespace besedka {
namespace {

// The lookup as the rule states it, row by row with no shortcut: what the
// fast lookup must agree with on every list and input.
std::optional<std::string> PlainLookUp(const LineList& knowledge, std::string_view input,
                                       Random* random) {
  for (size_t i = 1; i < knowledge.Count(); ++i) {
    const std::string row(knowledge[i]);
    const size_t caret = row.empty() ? std::string::npos : row.find('^', 1);
    if (caret == std::string::npos || row.find(';', caret + 1) == std::string::npos) continue;
    if (!KeywordScan(input, std::string_view(row).substr(0, caret))) continue;
    const auto n = static_cast<int32_t>(std::count(row.begin(), row.end(), ';'));
    const int32_t k = 1 + random->Draw(n);
    size_t start = caret + 1;
    if (k >= 2) {
      start = 0;
      for (int32_t j = 1; j < k; ++j) start = row.find(';', start) + 1;
    }
    const size_t end = std::min(row.find(';', start + 1), row.size());
    return row.substr(start, end - start);
  }
  return std::nullopt;
}

TEST(LookUpTest, AgreesWithTheRowByRowRuleOnRandomLists) {
  // Few symbols, so that questions of one and two bytes, carets, partial
  // matches and rows without answers all come up often.
  const std::string symbols = "AB^;?";
  uint32_t state = 12345;
  auto next = [&](size_t n) {
    state = state * 1103515245u + 12345u;
    return static_cast<size_t>((state >> 16) % n);
  };
  auto text = [&](size_t max_length) {
    std::string s(next(max_length + 1), ' ');
    for (char& c : s) c = symbols[next(symbols.size())];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    LineList knowledge;
    const size_t rows = next(6);
    for (size_t i = 0; i < rows; ++i) knowledge.Add(text(6));
    const std::string input = text(8);
    Random fast(static_cast<uint32_t>(round)), plain(static_cast<uint32_t>(round));
    ASSERT_EQ(LookUp(knowledge, input, &fast), PlainLookUp(knowledge, input, &plain))
        << "input " << input << ", rows " << knowledge.Text();
    ASSERT_EQ(fast.seed(), plain.seed()) << "a draw too many or too few";
    // The learning's search for a question, on the same lists.
    size_t first = 0;
    for (size_t i = 1; i < knowledge.Count() && first == 0; ++i) {
      if (QuestionOf(knowledge[i]) == std::string_view(input)) first = i;
    }
    ASSERT_EQ(FindQuestionRow(knowledge, input), first)
        << "input " << input << ", rows " << knowledge.Text();
  }
}

}  // namespace
}  // namespace besedka
