/*
 * Checks that rows written by WriteRtf come back unchanged from ReadRtf, and that the document
 * names its code page and character set.
 */
#include "platform/rtf.h"

#include <gtest/gtest.h>

namespace besedka {
namespace {

std::vector<std::string> RoundTrip(const std::vector<std::string>& rows) {
  std::string doc;
  WriteRtf(rows, &doc);
  std::vector<std::string> back;
  ReadRtf(doc, &back);
  return back;
}

TEST(RtfTest, RoundTripKeepsEveryRow) {
  // Byte values 1 to 255 less CR and LF: 253 bytes, covering each escape length.
  std::string all_bytes;
  for (int b = 1; b < 256; ++b) all_bytes.push_back(static_cast<char>(b));
  all_bytes.erase(std::remove_if(all_bytes.begin(), all_bytes.end(),
                                 [](char c) { return c == '\r' || c == '\n'; }),
                  all_bytes.end());
  // No rows, one empty row and two differ only in their number of \par; leading spaces and digits
  // must not be absorbed by the control word before them.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"", ""},
      {"ПРИВЕТ.^Привет!;Как дела?;"},
      {"\\ { } ^ ;", " leading space", "trailing space ", "123"},
      {all_bytes},
  };
  for (const auto& rows : cases) EXPECT_EQ(RoundTrip(rows), rows);
}

TEST(RtfTest, WritesWindows1251Document) {
  std::string doc;
  WriteRtf({"\xcf"}, &doc);
  EXPECT_TRUE(IsRtf(doc));
  EXPECT_NE(doc.find("\\ansicpg1251"), std::string::npos);
  EXPECT_NE(doc.find("\\fcharset204"), std::string::npos);
  EXPECT_NE(doc.find("\\'cf\\par"), std::string::npos);
}

}  // namespace
}  // namespace besedka
