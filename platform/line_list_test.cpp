#include "platform/line_list.h"

#include <gtest/gtest.h>

#include "platform/line_list_file.h"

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
