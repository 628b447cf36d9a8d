#include "window/qt_text.h"

#include <QList>

#include "platform/cp1251.h"

namespace besedka {

QString FromCp1251(std::string_view cp1251) {
  QString out;
  out.reserve(static_cast<qsizetype>(cp1251.size()));
  // Every byte maps to a code point of the Basic Multilingual Plane.
  for (char byte : cp1251) {
    out.append(QChar(static_cast<char16_t>(Cp1251ToUnicode(static_cast<unsigned char>(byte)))));
  }
  return out;
}

std::string ToCp1251(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (uint c : text.toUcs4()) {
    const auto byte = UnicodeToCp1251(static_cast<char32_t>(c));
    out.push_back(byte ? static_cast<char>(*byte) : '?');
  }
  return out;
}

}  // namespace besedka
