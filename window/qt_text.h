// Windows-1251 <-> QString at the window's edge. Our own table in platform/
// is the one source: Qt's codecs are not used.
#ifndef BESEDKA_WINDOW_QT_TEXT_H_
#define BESEDKA_WINDOW_QT_TEXT_H_

#include <QString>
#include <string>
#include <string_view>

namespace besedka {

// Windows-1251 bytes -> QString. Never fails.
QString FromCp1251(std::string_view cp1251);

// QString -> Windows-1251 bytes; a character the code page cannot hold
// becomes '?'. The input field lets in none, so for its text nothing is lost.
std::string ToCp1251(const QString& text);

}  // namespace besedka

#endif  // BESEDKA_WINDOW_QT_TEXT_H_
