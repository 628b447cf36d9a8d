/*
 * Decides what a phrase may hold. A line of UTF-8 is first converted to Windows-1251 and then
 * takes the same path as a line of a file: each byte is turned back into Unicode and classified.
 * The phrase is filled in only when the whole line passes; a refusal leaves it empty.
 */
#include "conversation/input_rule.h"

#include <algorithm>

#include "platform/cp1251.h"

namespace besedka {

// The order matters: tab and line breaks also lie below 0x20, and the code page lookup would keep
// controls that have a byte of their own.
InputCharacter ClassifyInputCharacter(char32_t c) {
  if (c == U'\t' || c == U'\n' || c == U'\r') return InputCharacter::kBlank;
  // U+0098 fits the code page (as its unassigned byte) but is a control all
  // the same.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return InputCharacter::kControl;
  if (c == U'^') return InputCharacter::kRowMark;
  return UnicodeToCp1251(c) ? InputCharacter::kKept : InputCharacter::kForeign;
}

PhraseCheck CheckPhrase(std::string_view utf8_line) {
  using Verdict = PhraseCheck::Verdict;
  PhraseCheck check;
  const Utf8Conversion converted = Utf8ToCp1251(utf8_line);
  if (converted.invalid_utf8) {
    check.verdict = Verdict::kNotUtf8;
    return check;
  }
  // This comes before any look at the bytes, so a line with "^" ahead of a foreign character is
  // refused for the foreign one.
  if (!converted.rejected.empty()) {
    check.verdict = Verdict::kForeign;
    for (char32_t c : converted.rejected) {
      if (std::ranges::find(check.characters, c) == check.characters.end()) {
        check.characters.push_back(c);
      }
    }
    return check;
  }
  return CheckCp1251Phrase(converted.text);
}

PhraseCheck CheckCp1251Phrase(std::string_view cp1251_line) {
  using Verdict = PhraseCheck::Verdict;
  PhraseCheck check;
  std::string phrase(cp1251_line);
  for (char& byte : phrase) {
    // Plain char may be signed, and a byte such as 0xE6 would then turn negative.
    const char32_t c = Cp1251ToUnicode(static_cast<unsigned char>(byte));
    switch (ClassifyInputCharacter(c)) {
      case InputCharacter::kBlank:
        byte = ' ';
        break;
      case InputCharacter::kControl:
        check.verdict = Verdict::kControl;
        check.characters = {c};
        return check;
      case InputCharacter::kRowMark:
        check.verdict = Verdict::kRowMark;
        check.characters = {c};
        return check;
      case InputCharacter::kKept:
      case InputCharacter::kForeign:  // a byte of the code page, so not foreign
        break;
    }
  }
  // Checked last, so a refused character is named even in an overlong line. Blanks replace byte
  // for byte, so the length is still that of the input.
  if (phrase.size() > kMaxPhraseLength) {
    check.verdict = Verdict::kTooLong;
    return check;
  }
  check.phrase = std::move(phrase);
  return check;
}

std::optional<char32_t> FirstControlCharacter(std::string_view cp1251) {
  for (char byte : cp1251) {
    const char32_t c = Cp1251ToUnicode(static_cast<unsigned char>(byte));
    if (ClassifyInputCharacter(c) == InputCharacter::kControl) return c;
  }
  return std::nullopt;
}

std::string ShowControls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // U+0080 to U+009F: C2 80 to C2 9F.
    const bool c1 = b == 0xC2 && i + 1 < utf8.size() &&
                    (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80;
    // The second byte is also the code point: C2 98 gives 0x98. The index moves past it here.
    const char32_t c = c1 ? static_cast<unsigned char>(utf8[++i]) : b;
    // Classified alone, a later byte of an ordinary letter, such as the 98 in D0 98, would pass
    // for a control.
    if (b >= 0x80 && !c1) {
      out.push_back(static_cast<char>(b));
    } else if (ClassifyInputCharacter(c) != InputCharacter::kControl) {
      out.push_back(static_cast<char>(b));
    } else {
      if (c1) out += "M-";
      out.push_back('^');
      // The low five bits plus 0x40 give the letter: 0x1B becomes 0x5B, "[", and 0x98 becomes
      // 0x58, "X". DEL would come out as "_", hence its own case.
      out.push_back(c == 0x7F ? '?' : static_cast<char>((c & 0x1F) + 0x40));
    }
  }
  return out;
}

}  // namespace besedka
