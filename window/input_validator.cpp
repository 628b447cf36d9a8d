#include "window/input_validator.h"

#include "conversation/input_rule.h"

namespace besedka {

QValidator::State Cp1251Validator::validate(QString& input, int& pos) const {
  QString kept;
  kept.reserve(input.size());
  int new_pos = 0;
  qsizetype i = 0;
  while (i < input.size()) {
    const qsizetype start = i;
    char32_t c = input.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < input.size() && input.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(input.at(i), input.at(i + 1));
      ++i;
    }
    ++i;
    QString piece;
    switch (ClassifyInputCharacter(c)) {
      case InputCharacter::kKept:
        piece = QChar(static_cast<char16_t>(c));  // the code page lies in the BMP
        break;
      case InputCharacter::kBlank:
        piece = QStringLiteral(" ");
        break;
      case InputCharacter::kControl:
      case InputCharacter::kForeign:
        break;
    }
    kept += piece;
    if (start < pos) new_pos += static_cast<int>(piece.size());
  }
  if (kept != input) {
    input = kept;
    pos = new_pos;
  }
  return Acceptable;
}

}  // namespace besedka
