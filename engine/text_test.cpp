/*
 * Table-driven checks of the text primitives, run on Windows-1251 bytes that W makes from the
 * literals. The rewriting functions are compared with whole expected texts, the scans with a found
 * flag or a row index. The cases cluster where a byte rule differs from what a reader of words
 * would expect.
 */
#include "engine/text.h"

#include <gtest/gtest.h>

#include "testing/text.h"

namespace besedka {
namespace {

// Tries all 256 byte values, so a byte that should stay is checked as well as one that should
// change. The expected value comes from arithmetic: 0xFF gives 0xDF, and 0xB8 is the one byte
// below 0xE0 that moves.
TEST(UpperCaseTest, MapsOnlyTheRussianLowerCaseLetters) {
  for (int b = 0; b < 256; ++b) {
    std::string text(1, static_cast<char>(b));
    UpperCase(&text);
    int expected = b;
    if (b >= 0xE0) expected = b - 0x20;
    if (b == 0xB8) expected = 0xA8;
    EXPECT_EQ(static_cast<unsigned char>(text[0]), expected) << "byte " << b;
  }
}

TEST(UpperCaseTest, Texts) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"привет, world", "ПРИВЕТ, world"},
      {"ёлка Ёж", "ЁЛКА ЁЖ"},
      {"УЖЕ ЗАГЛАВНЫЕ", "УЖЕ ЗАГЛАВНЫЕ"},
      {"їжак і ґанок", "їЖАК і ґАНОК"},  // other Cyrillic letters stay
      {"да\r\n", "ДА\r\n"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    std::string text = W(c.in);
    UpperCase(&text);
    EXPECT_EQ(text, W(c.out)) << c.in;
    // The mapped results, 0xC0..0xDF and 0xA8, lie outside the bytes that get mapped, so a second
    // pass must change nothing.
    UpperCase(&text);
    EXPECT_EQ(text, W(c.out)) << "twice: " << c.in;
  }
}

// A leading space counts as the first byte, so the letter after it stays small. The empty text
// checks that no first byte is touched when there is none.
TEST(CapitaliseFirstTest, OnlyTheFirstByte) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"привет мир", "Привет мир"}, {"ёж", "Ёж"},       {" привет", " привет"},
      {"hello", "hello"},           {"5 лет", "5 лет"}, {"", ""},
  };
  for (const auto& c : kCases) {
    std::string text = W(c.in);
    CapitaliseFirst(&text);
    EXPECT_EQ(text, W(c.out)) << c.in;
  }
}

// Only one comma is replaced, so "Да,," keeps the other and ends in ",.". After "\r\n" the last
// byte is the line feed, so the full stop lands behind the line break.
TEST(EndPunctuationTest, ByTheLastByte) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {",", "."},      {"!", "!"},      {"a", "a."},     {"Да,", "Да."},        {"Да,,", "Да,."},
      {"Да?", "Да?"},  {"Да!", "Да!"},  {"Да.", "Да."},  {"Да ", "Да ."},       {"Да;", "Да;."},
      {"Да:", "Да:."}, {"Да)", "Да)."}, {"Да-", "Да-."}, {"Да\r\n", "Да\r\n."}, {"", "."},
  };
  for (const auto& c : kCases) {
    std::string text = W(c.in);
    EndPunctuation(&text);
    EXPECT_EQ(text, W(c.out)) << c.in;
  }
}

// In "ABABC" the second A breaks the match of "ABC" and is used up, so the B and C after it find
// nothing begun. In "ABXABC" the X takes the break instead, and the next A starts cleanly.
TEST(KeywordScanTest, NeverStepsBack) {
  const struct {
    const char* key;
    const char* text;
    bool found;
  } kCases[] = {
      {"AB", "AB", true},       {"AB", "XAB", true},     {"AB", "XABY", true},
      {"AB", "AAB", false},     {"AAB", "AAAB", false},  {"ABC", "ABABC", false},
      {"ABC", "ABXABC", true},  {"A", "XYZA", true},     {"A", "XYZ", false},
      {"ABC", "AB", false},     {"ab", "AB", false},     {"", "ABC", false},
      {"", "", false},          {"A", "", false},        {"ГАД!", "ТЫ ГАД!", true},
      {"АГА.", "ААГА.", false}, {"АГА.", "ХАГА.", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(KeywordScan(W(c.text), W(c.key)), c.found) << c.key << " in " << c.text;
  }
}

TEST(KeywordScanTest, ListFromRowOneInOrder) {
  const LineList keys = Rows({"AB", "CD", "EF", "CD"});
  EXPECT_EQ(FindKeyRow(keys, "XXABXX"), 0u);  // row 0 is never consulted
  EXPECT_EQ(FindKeyRow(keys, "EF CD"), 1u);   // the first row in list order wins
  EXPECT_EQ(FindKeyRow(keys, "EF"), 2u);
  EXPECT_EQ(FindKeyRow(Rows({"", ""}), "ANY"), 0u);  // empty rows are not found
  // A default list has no rows at all, so the result is again 0, the same as for no match.
  EXPECT_EQ(FindKeyRow(LineList{}, "ANY"), 0u);
}

TEST(FormattedPhraseTest, CapitalisesThenEndsTheSentence) {
  EXPECT_EQ(FormattedPhrase(W("как дела")), W("Как дела."));
  EXPECT_EQ(FormattedPhrase(W("ёлка,")), W("Ёлка."));
  EXPECT_EQ(FormattedPhrase(W("Кто там?")), W("Кто там?"));
  // The leading space blocks the capital but not the full stop, as the two steps look at opposite
  // ends.
  EXPECT_EQ(FormattedPhrase(W(" привет")), W(" привет."));
}

}  // namespace
}  // namespace besedka
