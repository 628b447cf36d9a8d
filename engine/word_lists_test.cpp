/*
 * Checks the built-in word lists in two ways: their size and chosen rows, then what whole inputs
 * trigger through the abuse, topic and farewell tests. Rows are compared with their spaces and
 * marks, because these decide what matches. The last test uses a list of its own in place of the
 * built-in abuse list.
 */
#include "engine/word_lists.h"

#include <gtest/gtest.h>

#include "engine/canned_replies.h"
#include "engine/text.h"
#include "testing/text.h"

namespace besedka {
namespace {

TEST(WordListsTest, ShapeOfTheLists) {
  const struct {
    const LineList& list;
    size_t count;
  } kLists[] = {{BuiltInAbuseList(), 63}, {FarewellList(), 48}, {TopicList(), 37}};
  for (const auto& l : kLists) {
    // Must stop the test on failure, since the rows below are read by index.
    ASSERT_EQ(l.list.Count(), l.count);
    EXPECT_EQ(l.list[0], "");
    for (size_t row = 1; row < l.list.Count(); ++row) {
      std::string upper(l.list[row]);
      // A row that this changes holds a small Russian letter, and such a key could not match
      // upper-cased input.
      UpperCase(&upper);
      EXPECT_EQ(upper, l.list[row]) << "row " << row << " of the list of " << l.count;
      EXPECT_FALSE(l.list[row].empty());
    }
  }
  // Spaces at either end are part of the keys; Ё is 0xA8.
  EXPECT_EQ(BuiltInAbuseList()[1], W("БЛЯ "));
  // Written as raw bytes, so this row is checked without relying on W's conversion.
  EXPECT_EQ(BuiltInAbuseList()[51], "\xD3\xA8\xC1\xC8\xD9");  // УЁБИЩ
  EXPECT_EQ(BuiltInAbuseList()[62], W("Я СОТРУ"));
  EXPECT_EQ(TopicList()[1], W(" ИМЯ"));
  EXPECT_EQ(TopicList()[9], W("ИМЯ "));
  EXPECT_EQ(TopicList()[36], W("ЧУВСТВУЮ"));
  EXPECT_EQ(FarewellList()[3], W("ВСЁ ПОКА"));
  EXPECT_EQ(FarewellList()[47], W("ЭЙ, ПОКА"));
}

// The three flags are independent: "Я СОТРУ ТЕБЯ" is both abuse and a topic. Abuse and topic keys
// may sit anywhere in the input, while a farewell must be the whole of it, so a leading space or a
// trailing line break spoils "ПОКА". "ЭЙ, ПОКА" passes because it is a row itself.
TEST(WordListsTest, WhatTheTestsRecognise) {
  const struct {
    const char* current_input;
    bool abuse, topic, farewell;
  } kCases[] = {
      {"НУ ТЫ И ГАД", false, false, false},  // nothing after the word
      {"НУ ТЫ И ГАД!", true, false, false},
      {"НУ ТЫ И ГАД?", false, false, false},
      {"Я СОТРУ ТЕБЯ", true, true, false},
      {"СОТРУ ВСЁ", false, true, false},
      {"ИМЯ", false, false, false},  // " ИМЯ" and "ИМЯ " need a space
      {"МОЁ ИМЯ", false, true, false},
      {"ЛЕТ ДЕСЯТЬ", false, true, false},
      {"ЛЕТ", false, false, false},
      {"ПОКА", false, false, true},
      {"ПОКА.", false, false, true},
      {"ПОКА!", false, false, true},
      {"ПОКА?", false, false, false},
      {" ПОКА", false, false, false},
      {"ПОКА\r\n", false, false, false},
      {"ВСЁ ПОКА", false, false, true},
      {"ЭЙ, ПОКА", false, false, true},
      {"пока", false, false, false},  // the tests see the upper-cased input
      {"", false, false, false},
  };
  for (const auto& c : kCases) {
    const std::string input = W(c.current_input);
    EXPECT_EQ(IsAbuse(BuiltInAbuseList(), input), c.abuse) << c.current_input;
    EXPECT_EQ(HasTopic(input), c.topic) << c.current_input;
    EXPECT_EQ(IsFarewellPhrase(input), c.farewell) << c.current_input;
  }
}

TEST(WordListsTest, AnExchangeTextAsAbuseList) {
  // Empty lines of an exchange file are never found; row 0 is not consulted.
  const LineList exchange = Rows({"ПРИВЕТ", "", "КАК ДЕЛА"});
  EXPECT_FALSE(IsAbuse(exchange, W("ПРИВЕТ")));
  EXPECT_FALSE(IsAbuse(exchange, W("ХОРОШО")));
  // The key is in row 2, so the empty row 1 must not end the search, and the text around the key
  // must not hinder it.
  EXPECT_TRUE(IsAbuse(exchange, W("НУ, КАК ДЕЛА?")));
}

}  // namespace
}  // namespace besedka
