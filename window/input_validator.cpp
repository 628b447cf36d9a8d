#include "window/input_validator.h"

#include "window/qt_text.h"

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
    if (c == u'\t' || c == u'\n' || c == u'\r') {
      piece = QStringLiteral(" ");
    } else if (c >= 0x20 && FitsCp1251(c)) {
      piece = QChar(static_cast<char16_t>(c));  // the code page lies in the BMP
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
