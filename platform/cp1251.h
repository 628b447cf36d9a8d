// Windows-1251 <-> Unicode. The mapping is total and reversible for all 256
// bytes: the one unassigned byte, 0x98, stands for U+0098.
#ifndef BESEDKA_PLATFORM_CP1251_H_
#define BESEDKA_PLATFORM_CP1251_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// The Unicode code point of a Windows-1251 byte.
char32_t Cp1251ToUnicode(unsigned char byte);

// The Windows-1251 byte for a code point, or nothing when the code page
// cannot hold it.
std::optional<unsigned char> UnicodeToCp1251(char32_t code_point);

// Windows-1251 bytes -> UTF-8. Never fails.
std::string Cp1251ToUtf8(std::string_view cp1251);

// Appends the UTF-8 form of one code point to `out`.
void AppendUtf8(char32_t code_point, std::string* out);

// A character named by its code point alone, "U+001B": how a message names
// one that must not be printed (a control character) or may not show.
std::string CodePointName(char32_t code_point);

// The result of turning UTF-8 into Windows-1251.
struct Utf8Conversion {
  std::string text;                // Windows-1251 bytes; '?' where a character was refused
  std::vector<char32_t> rejected;  // characters the code page cannot hold, in order
  size_t first_rejected_at = 0;    // where the first of them begins in the input
  bool invalid_utf8 = false;       // the input was not well-formed UTF-8
  bool ok() const { return rejected.empty() && !invalid_utf8; }
};

// UTF-8 -> Windows-1251. A byte-order mark at the start is dropped.
Utf8Conversion Utf8ToCp1251(std::string_view utf8);

// True when `bytes` is well-formed UTF-8 holding at least one multi-byte
// sequence, i.e. when it is worth decoding as UTF-8 rather than taking the
// bytes as Windows-1251.
bool LooksLikeUtf8(std::string_view bytes);

// How `bytes` read as UTF-8: its well-formed multi-byte sequences, and the
// bytes that begin none (stray bytes).
struct Utf8Survey {
  size_t multibyte = 0;
  size_t stray = 0;
  size_t first_stray_at = 0;  // when there is one
  // Meant as UTF-8 but broken: multi-byte characters, and stray bytes no
  // more than them. Windows-1251 Russian text reads as stray bytes nearly
  // throughout (every lower-case letter is one), so it never counts.
  bool BrokenUtf8() const { return stray > 0 && stray <= multibyte; }
};
Utf8Survey SurveyUtf8(std::string_view bytes);

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_CP1251_H_
