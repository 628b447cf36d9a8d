// For tests: Windows-1251 texts and line lists written as UTF-8 literals.
#ifndef BESEDKA_TESTING_TEXT_H_
#define BESEDKA_TESTING_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/cp1251.h"
#include "platform/line_list.h"

namespace besedka {

// The Windows-1251 bytes of a UTF-8 literal.
inline std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8).text; }

// A line list of UTF-8 literals, in Windows-1251.
inline LineList Rows(const std::vector<std::string_view>& utf8_rows) {
  LineList list;
  for (std::string_view row : utf8_rows) list.lines().push_back(W(row));
  return list;
}

}  // namespace besedka

#endif  // BESEDKA_TESTING_TEXT_H_
