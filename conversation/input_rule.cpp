#include "conversation/input_rule.h"

#include <algorithm>

#include "platform/cp1251.h"

namespace besedka {

InputCharacter ClassifyInputCharacter(char32_t c) {
  if (c == U'\t' || c == U'\n' || c == U'\r') return InputCharacter::kBlank;
  // U+0098 fits the code page (as its unassigned byte) but is a control all
  // the same.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return InputCharacter::kControl;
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
  if (!converted.rejected.empty()) {
    check.verdict = Verdict::kForeign;
    for (char32_t c : converted.rejected) {
      if (std::ranges::find(check.characters, c) == check.characters.end()) {
        check.characters.push_back(c);
      }
    }
    return check;
  }
  std::string phrase = converted.text;
  for (char& byte : phrase) {
    const char32_t c = Cp1251ToUnicode(static_cast<unsigned char>(byte));
    switch (ClassifyInputCharacter(c)) {
      case InputCharacter::kBlank:
        byte = ' ';
        break;
      case InputCharacter::kControl:
        check.verdict = Verdict::kControl;
        check.characters = {c};
        return check;
      case InputCharacter::kKept:
      case InputCharacter::kForeign:  // converted, so not foreign
        break;
    }
  }
  if (phrase.size() > kMaxPhraseLength) {
    check.verdict = Verdict::kTooLong;
    return check;
  }
  check.phrase = std::move(phrase);
  return check;
}

}  // namespace besedka
