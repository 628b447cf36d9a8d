#include "conversation/input_rule.h"

#include <gtest/gtest.h>

#include "testing/text.h"

namespace besedka {
namespace {

using Verdict = PhraseCheck::Verdict;

TEST(InputRuleTest, OneRuleForEveryCharacterAndTheLength) {
  const std::string longest(kMaxPhraseLength - 1, 'a');
  const struct {
    std::string line;  // UTF-8
    Verdict verdict;
    const char* phrase;  // UTF-8, when sent
    char32_t character;  // the one named, when refused for it
  } cases[] = {
      {"а\tб", Verdict::kSent, "а б", 0},
      {"а\nб", Verdict::kSent, "а б", 0},
      {"а\x1F", Verdict::kControl, nullptr, 0x1F},
      {"а\x7F", Verdict::kControl, nullptr, 0x7F},
      {"а\xC2\x98", Verdict::kControl, nullptr, 0x98},
      {"€ и №", Verdict::kSent, "€ и №", 0},
      {"привет 😀", Verdict::kForeign, nullptr, 0x1F600},
      {"\xFF", Verdict::kNotUtf8, nullptr, 0},
      // "^" would end the question of the row the phrase is learned into.
      {"^_^", Verdict::kRowMark, nullptr, U'^'},
      {"ответ^вопрос", Verdict::kRowMark, nullptr, U'^'},
      {"ой^\x01", Verdict::kRowMark, nullptr, U'^'},  // the first refused is named
      {"\x01^", Verdict::kControl, nullptr, 0x01},
      {"^ 😀", Verdict::kForeign, nullptr, 0x1F600},  // the code page first
      {longest + "^^", Verdict::kRowMark, nullptr, U'^'},
      {"; и : остаются", Verdict::kSent, "; и : остаются", 0},
      {longest + "ж", Verdict::kSent, nullptr, 0},
      {longest + "жж", Verdict::kTooLong, nullptr, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.line);
    const PhraseCheck check = CheckPhrase(test.line);
    EXPECT_EQ(check.verdict, test.verdict);
    if (test.phrase != nullptr) {
      EXPECT_EQ(check.phrase, W(test.phrase));
    }
    if (test.verdict == Verdict::kSent) {
      EXPECT_EQ(check.phrase.size(), Utf8ToCp1251(test.line).text.size());
    }
    if (test.character != 0) {
      EXPECT_EQ(check.characters, std::vector<char32_t>{test.character});
    }
    // The field lets in, character by character, exactly what may be sent.
    if (test.verdict == Verdict::kControl) {
      EXPECT_EQ(ClassifyInputCharacter(test.character), InputCharacter::kControl);
    }
    if (test.verdict == Verdict::kForeign) {
      EXPECT_EQ(ClassifyInputCharacter(test.character), InputCharacter::kForeign);
    }
    if (test.verdict == Verdict::kRowMark) {
      EXPECT_EQ(ClassifyInputCharacter(test.character), InputCharacter::kRowMark);
    }
  }
}

// What the rule keeps out, shown at a terminal as `cat -v` shows it, so
// that text from the data can never steer the terminal; the rest stays.
TEST(InputRuleTest, ControlCharactersShowVisibly) {
  const struct {
    std::string utf8;
    std::string shown;
  } cases[] = {
      {"\x1B[2J\x07", "^[[2J^G"},
      {"a\x7F\x01", "a^?^A"},
      {"ж\xC2\x98ж", "жM-^Xж"},  // U+0098, the code page's unassigned byte
      {"а\tб ^ «ё» €", "а\tб ^ «ё» €"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShowControls(c.utf8), c.shown) << c.utf8;
  // A line of a file, already Windows-1251, by the same rule.
  EXPECT_EQ(CheckCp1251Phrase(W("а\tб")).phrase, W("а б"));
  const PhraseCheck escape = CheckCp1251Phrase(W("ой\x1B[31m"));
  EXPECT_EQ(escape.verdict, Verdict::kControl);
  EXPECT_EQ(escape.characters, std::vector<char32_t>{0x1B});
  EXPECT_EQ(CheckCp1251Phrase("\x98").verdict, Verdict::kControl);
  const PhraseCheck mark = CheckCp1251Phrase(W("ПРИВЕТ.^Здравствуйте!;"));
  EXPECT_EQ(mark.verdict, Verdict::kRowMark);
  EXPECT_EQ(mark.characters, std::vector<char32_t>{U'^'});
}

}  // namespace
}  // namespace besedka
