/*
 * Ends the test program over a bad literal, first printing to standard error the literal and what
 * kept it from being converted.
 */
#include "testing/text.h"

#include <cstdio>
#include <cstdlib>

namespace besedka {

void AbortOnLiteral(std::string_view utf8, const Utf8Conversion& converted) {
  // The precision bounds the print, since a string_view need not end in a null.
  std::fprintf(stderr, "W(\"%.*s\"):", static_cast<int>(utf8.size()), utf8.data());
  if (converted.invalid_utf8) std::fprintf(stderr, " not valid UTF-8;");
  for (char32_t rejected : converted.rejected) {
    std::fprintf(stderr, " U+%04X", static_cast<unsigned>(rejected));
  }
  if (!converted.rejected.empty()) std::fprintf(stderr, " not in Windows-1251");
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace besedka
