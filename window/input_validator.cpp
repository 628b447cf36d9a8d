/*
 * Filters a text field's input down to what the input rule admits and tells the user what was
 * dropped. validate walks the input once, building the kept text, the shifted cursor position and
 * a string of refused characters, which LeftOutMessage turns into the tooltip's sentence. Refusal
 * works by removal, not by state: the result is Acceptable in every case, so the rest of a paste
 * survives.
 */
#include "window/input_validator.h"

#include <QToolTip>
#include <QWidget>

#include "conversation/input_rule.h"

namespace besedka {

QString LeftOutMessage(const QString& left_out) {
  QStringList names;
  for (qsizetype i = 0; i < left_out.size(); ++i) {
    char32_t c = left_out.at(i).unicode();
    QString name(left_out.at(i));
    // Both halves of a surrogate pair go into one name; taken apart, an emoji would be listed as
    // two broken characters.
    if (left_out.at(i).isHighSurrogate() && i + 1 < left_out.size()) {
      c = QChar::surrogateToUcs4(left_out.at(i), left_out.at(i + 1));
      name += left_out.at(++i);
    }
    if (ClassifyInputCharacter(c) == InputCharacter::kControl) {
      name = QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
    } else {
      name = QStringLiteral("«%1»").arg(name);
    }
    if (!names.contains(name)) names << name;
  }
  // Expects at least one name: an empty left_out would give the plural sentence with nothing in
  // it, so validate calls this only when something was removed.
  return names.size() == 1
             ? QStringLiteral("Символ %1 не поддерживается").arg(names.first())
             : QStringLiteral("Символы %1 не поддерживаются").arg(names.join(QStringLiteral(", ")));
}

QValidator::State Cp1251Validator::validate(QString& input, int& pos) const {
  QString left_out;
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
      case InputCharacter::kRowMark:
        if (!phrase_) {
          piece = QChar(static_cast<char16_t>(c));
          break;
        }
        [[fallthrough]];
      case InputCharacter::kControl:
      case InputCharacter::kForeign:
        left_out += input.mid(start, i - start);
        break;
    }
    kept += piece;
    // Counts only pieces whose character began before the cursor: "aéb" with pos 2 becomes "ab"
    // with pos 1.
    if (start < pos) new_pos += static_cast<int>(piece.size());
  }
  if (kept != input) {
    input = kept;
    pos = new_pos;
  }
  auto* field = qobject_cast<QWidget*>(parent());
  // Without a widget as parent the filtering still happens; only the message is dropped.
  if (!left_out.isEmpty() && field != nullptr) {
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), LeftOutMessage(left_out),
                       field);
  }
  return Acceptable;
}

}  // namespace besedka
