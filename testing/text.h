// For tests: Windows-1251 texts and line lists written as UTF-8 literals.
#ifndef BESEDKA_TESTING_TEXT_H_
#define BESEDKA_TESTING_TEXT_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/line_list.h"
#include "platform/cp1251.h"

namespace besedka {

// Names `utf8` and what its conversion refused on standard error, then
// aborts.
[[noreturn]] void AbortOnLiteral(std::string_view utf8, const Utf8Conversion& converted);

// The Windows-1251 bytes of a UTF-8 literal. A literal that is no valid
// UTF-8 or holds a character the code page cannot hold is a fault of the
// test itself, which would otherwise compare against '?' unawares: the
// literal and what is wrong with it go to standard error and the program
// aborts (inside a test or before any test runs alike).
inline std::string W(std::string_view utf8) {
  Utf8Conversion converted = Utf8ToCp1251(utf8);
  if (!converted.ok()) AbortOnLiteral(utf8, converted);
  return std::move(converted.text);
}

// A line list of UTF-8 literals, in Windows-1251; fails as W() does.
inline LineList Rows(const std::vector<std::string_view>& utf8_rows) {
  LineList list;
  for (std::string_view row : utf8_rows) list.AddRow(W(row));
  return list;
}

}  // namespace besedka

#endif  // BESEDKA_TESTING_TEXT_H_
