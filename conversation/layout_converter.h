// The "E/R" conversion: text typed with the Latin keyboard layout switched on,
// although Russian was meant, turned into the Cyrillic it would have been.
#ifndef BESEDKA_CONVERSATION_LAYOUT_CONVERTER_H_
#define BESEDKA_CONVERSATION_LAYOUT_CONVERTER_H_

#include <array>
#include <string>
#include <string_view>

namespace besedka {

// One key of the table: the byte the Latin layout gave and the Windows-1251
// byte the Russian layout gives on the same key (with a few departures: the
// double quote, < and > give the lower-case э, б, ю; @ # $ ^ & / | give
// " № ; : ? . /).
struct LayoutPair {
  unsigned char typed;
  unsigned char becomes;
};

inline constexpr int kLayoutPairCount = 70;

// The whole table, in keyboard order. Every typed byte occurs once.
const std::array<LayoutPair, kLayoutPairCount>& LayoutTable();

// Converts Windows-1251 text in one pass: each byte found among the typed
// bytes of the table is replaced by its resulting byte, every other byte
// (blank, digits, ! % ' ( ) * + , - . = ? _ \, and all of 0x80 to 0xFF) is
// kept. A replaced byte is never looked up again, so "$" gives ";" and not
// "ж". The result has the length of the input. Never fails.
std::string ConvertLayout(std::string_view cp1251);

}  // namespace besedka

#endif  // BESEDKA_CONVERSATION_LAYOUT_CONVERTER_H_
