// The text primitives every reply step compares phrases with. All texts are
// Windows-1251 bytes; every comparison is a byte comparison, with no locale
// and no case folding beyond UpperCase. Whole-text equality is plain ==.
#ifndef BESEDKA_ENGINE_TEXT_H_
#define BESEDKA_ENGINE_TEXT_H_

#include <string>
#include <string_view>

#include "formats/line_list.h"

namespace besedka {

// Upper-cases the Russian lower-case letters in place: а..я (0xE0..0xFF)
// become А..Я (0xC0..0xDF), ё (0xB8) becomes Ё (0xA8). Every other byte,
// Latin letters and the other Cyrillic letters of the code page included,
// stays. Applying it twice gives the same text as once.
void UpperCase(std::string* text);

// Upper-cases the first byte by the same table; the rest stays.
void CapitaliseFirst(std::string* text);

// Makes the text end in a sentence mark by its last byte only: "," becomes
// ".", ".", "!" and "?" stay, anything else (CR and LF included) gets "."
// appended. An empty text becomes ".".
void EndPunctuation(std::string* text);

// The formatted phrase of a typed text: first-letter capitalisation, then
// end punctuation.
std::string FormattedPhrase(std::string_view text);

// The keyword scan: one forward pass over `text` that never steps back. A
// byte that breaks a partial match is not tried again as the key's start, so
// "AB" is not found in "AAB". An empty key is never found.
bool KeywordScan(std::string_view text, std::string_view key);

// Scans `text` for the rows of `keys` from row 1 on (row 0 is never
// consulted), in order, and returns the index of the first row found, or 0
// when none is.
size_t FindKeyRow(const LineList& keys, std::string_view text);

}  // namespace besedka

#endif  // BESEDKA_ENGINE_TEXT_H_
