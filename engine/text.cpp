/*
 * Byte-wise rewriting and searching of Windows-1251 text. The case functions change the caller's
 * string in place through one shared mapping, and the phrase formatter works on a copy. The key
 * lookup runs a fresh scan of the text for each row until one matches.
 */
#include "engine/text.h"

namespace besedka {
namespace {

char UpperByte(char c) {
  // Where char is signed, 0xE0 would be negative and the range test below would fail without this
  // cast.
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0xE0) return static_cast<char>(b - 0x20);  // а..я
  if (b == 0xB8) return static_cast<char>(0xA8);      // ё
  return c;
}

}  // namespace

void UpperCase(std::string* text) {
  for (char& c : *text) c = UpperByte(c);
}

void CapitaliseFirst(std::string* text) {
  if (!text->empty()) (*text)[0] = UpperByte((*text)[0]);
}

void EndPunctuation(std::string* text) {
  const char last = text->empty() ? '\0' : text->back();
  if (last == ',') {
    text->back() = '.';
  } else if (last != '.' && last != '!' && last != '?') {
    text->push_back('.');
  }
}

std::string FormattedPhrase(std::string_view text) {
  std::string phrase(text);
  CapitaliseFirst(&phrase);
  EndPunctuation(&phrase);
  return phrase;
}

bool KeywordScan(std::string_view text, std::string_view key) {
  if (key.empty()) return false;
  size_t matched = 0;
  for (char c : text) {
    if (c == key[matched]) {
      if (++matched == key.size()) return true;
    } else {
      // The breaking byte is spent: with key "AB" in "AAB" the second A lands here, and B then
      // meets key[0].
      matched = 0;
    }
  }
  return false;
}

size_t FindKeyRow(const LineList& keys, std::string_view text) {
  for (size_t row = 1; row < keys.Count(); ++row) {
    if (KeywordScan(text, keys[row])) return row;
  }
  return 0;
}

}  // namespace besedka
