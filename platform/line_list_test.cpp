#include "platform/line_list.h"

#include <gtest/gtest.h>

#include "platform/line_list_file.h"
#include "testing/text.h"

namespace besedka {
namespace {

TEST(LineListTest, AddSplitsAtEveryKindOfLineBreak) {
  LineList list;
  list.Add("one");
  list.Add("");
  list.Add("a\r\n.");
  list.Add("b\rc\nd");
  EXPECT_EQ(list, (LineList{"one", "", "a", ".", "b", "c", "d"}));
  EXPECT_EQ(list.Text(), "one\r\n\r\na\r\n.\r\nb\r\nc\r\nd\r\n");
}

TEST(LineListTest, DeleteOutOfRangeDoesNothing) {
  LineList list{"a", "b"};
  list.Delete(5);
  list.Delete(0);
  EXPECT_EQ(list, (LineList{"b"}));
}

TEST(LineListFileTest, PlainTextLineEnds) {
  struct Case {
    std::string bytes;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"\n\n", {"", ""}},
      {"\xcf\xf0\xe8", {"\xcf\xf0\xe8"}},                // Windows-1251 as it is
      {"\xEF\xBB\xBF\xd0\x94\xd0\xb0\n", {"\xc4\xe0"}},  // UTF-8 with a byte-order mark
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows{"old"};
    ASSERT_TRUE(DecodeLineList(c.bytes, &rows)) << c.bytes;
    EXPECT_EQ(rows, c.rows) << c.bytes;
  }
}

TEST(LineListFileTest, RtfAfterAByteOrderMarkOrBlankLinesIsRtf) {
  struct Case {
    std::string bytes;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF{\\rtf1 a\\par b}", {"a", "b"}},
      {"\r\n\r\n{\\rtf1 a\\par b}", {"a", "b"}},
      {"\n \t{\\rtf1 \\'cf}", {"\xcf"}},
      {"\xEF\xBB\xBF\r\n{\\rtf1 a}", {"a"}},
      // What the rich-text control leaves after the document's end.
      {std::string("\xEF\xBB\xBF{\\rtf1 a}") + '\0', {"a"}},
      // Not RTF: text before the document, or nothing after the blank lines.
      {"x\r\n{\\rtf1 a}", {"x", "{\\rtf1 a}"}},
      {"\xEF\xBB\xBF\r\n\r\n", {"", ""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows{"old"};
    ASSERT_TRUE(DecodeLineList(c.bytes, &rows)) << c.bytes;
    EXPECT_EQ(rows, c.rows) << c.bytes;
  }
}

TEST(LineListFileTest, NulByteIsNeitherRtfNorText) {
  std::vector<std::string> rows{"kept"};
  EXPECT_FALSE(DecodeLineList(std::string("a\0b", 3), &rows));
  EXPECT_EQ(rows, std::vector<std::string>{"kept"});
}

// A text whose loading would lose a character or a byte is refused whole,
// with the line that holds the first such and what it is.
TEST(LineListFileTest, TextThatCannotBeRowsSaysWhereAndWhy) {
  using Cause = Unreadable::Cause;
  const struct {
    std::string bytes;
    Cause cause;
    size_t line;
    char32_t character;
  } cases[] = {
      {std::string("a\0b", 3), Cause::kNulByte, 1, 0},
      {std::string("one\r\ntwo\rthree\nfo") + '\0' + "ur", Cause::kNulByte, 4, 0},
      {std::string("ok\r\n\r\n\0", 7), Cause::kNulByte, 3, 0},
      {std::string("Caf\xC3\xA9\n\0", 7), Cause::kNulByte, 2, 0},  // no text at all
      {"Café crème 😀", Cause::kNotInCp1251, 1, 0xE9},
      {"При\r\nCafé\r\n", Cause::kNotInCp1251, 2, 0xE9},
      {"П\r\n\n😀", Cause::kNotInCp1251, 3, 0x1F600},
      {"\xEF\xBB\xBFx\r\ny\rΩ", Cause::kNotInCp1251, 3, 0x3A9},
      // A byte-order mark anywhere but at the start is a character.
      {"П \xEF\xBB\xBF", Cause::kNotInCp1251, 1, 0xFEFF},
      {"\r\n\xEF\xBB\xBF", Cause::kNotInCp1251, 2, 0xFEFF},
  };
  for (const auto& c : cases) {
    std::vector<std::string> rows{"kept"};
    Unreadable why;
    EXPECT_FALSE(DecodeLineList(c.bytes, &rows, &why)) << c.bytes;
    EXPECT_EQ(rows, std::vector<std::string>{"kept"}) << c.bytes;
    EXPECT_EQ(why.cause, c.cause) << c.bytes;
    EXPECT_EQ(why.line, c.line) << c.bytes;
    EXPECT_EQ(why.character, c.character) << c.bytes;
    EXPECT_FALSE(DecodeLineList(c.bytes, &rows)) << c.bytes;  // and without asking why
  }
  EXPECT_EQ((Unreadable{Cause::kNulByte, 4, 0}).Describe(), "line 4: a NUL byte");
  EXPECT_EQ((Unreadable{Cause::kNotInCp1251, 2, 0x1F600}).Describe(),
            "line 2: U+1F600, a character Windows-1251 lacks");
  EXPECT_EQ((Unreadable{Cause::kNotInCp1251, 1, 0xE9}).Describe(),
            "line 1: U+00E9, a character Windows-1251 lacks");
}

TEST(LineListFileTest, Utf8TextThatWindows1251HoldsLoads) {
  struct Case {
    std::string bytes;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"Привет,\r\n«ёлки» — №5", {W("Привет,"), W("«ёлки» — №5")}},
      {"\xC2\x98", {"\x98"}},  // the code page's one unassigned byte
      // Not UTF-8: Windows-1251 bytes, every one of them a character.
      {"Caf\xE9 \xC3", {"Caf\xE9 \xC3"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows{"old"};
    Unreadable why;
    ASSERT_TRUE(DecodeLineList(c.bytes, &rows, &why)) << c.bytes;
    EXPECT_EQ(rows, c.rows) << c.bytes;
  }
}

TEST(LineListFileTest, PlainTextRoundTrip) {
  const std::vector<std::string> rows{"", "x", "\xff\xc0 ^;", ""};
  std::string bytes;
  EncodePlainText(rows, &bytes);
  EXPECT_EQ(bytes, "\r\nx\r\n\xff\xc0 ^;\r\n\r\n");
  std::vector<std::string> back;
  ASSERT_TRUE(DecodeLineList(bytes, &back));
  EXPECT_EQ(back, rows);
}

}  // namespace
}  // namespace besedka
