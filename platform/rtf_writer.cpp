/*
 * Encodes rows as one RTF document between a fixed header and trailer. A table built on first use
 * gives each byte's escaped form and length; WriteRtf adds up the lengths, sizes the output once,
 * then fills it through a bare pointer. Both passes must therefore count the same bytes, or the
 * pointer would miss the end of the buffer.
 */
#include <array>
#include <cstring>

#include "platform/rtf.h"

namespace besedka {

namespace {

// What each byte becomes in the document: itself, "\\x" for the RTF specials,
// or "\\'hh" for control bytes and the upper half of the code page.
struct EscapeTable {
  // Four characters a byte, the longest escape: byte 0xCF has its text, \'cf, at 207 * 4 = 828.
  std::array<char, 256 * 4> text{};
  std::array<unsigned char, 256> size{};
  EscapeTable() {
    static const char kHex[] = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) {
      char* t = &text[b * 4];
      if (b == '\\' || b == '{' || b == '}') {
        t[0] = '\\';
        t[1] = static_cast<char>(b);
        size[b] = 2;
      } else if (b < 0x20 || b >= 0x7F) {
        t[0] = '\\';
        t[1] = '\'';
        t[2] = kHex[b >> 4];
        t[3] = kHex[b & 15];
        size[b] = 4;
      } else {
        t[0] = static_cast<char>(b);
        size[b] = 1;
      }
    }
  }
};

const EscapeTable& Escapes() {
  static const EscapeTable table;
  return table;
}

// The closing space ends \fs20; without it a first row of 123 would read as \fs20123.
constexpr std::string_view kHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
    "{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
// The line break, which ReadRtf drops, ends the word \par, so a next row starting with a letter,
// digit or space keeps it.
constexpr std::string_view kParagraphEnd = "\\par\r\n";
constexpr std::string_view kTrailer = "}\r\n";

}  // namespace

void WriteRtf(const std::vector<std::string>& rows, std::string* out) {
  const EscapeTable& escapes = Escapes();
  size_t size = kHeader.size() + kTrailer.size();
  for (const auto& row : rows) {
    size += kParagraphEnd.size();
    for (char c : row) size += escapes.size[static_cast<unsigned char>(c)];
  }
  out->resize(size);
  char* p = out->data();
  auto put = [&p](std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  };
  put(kHeader);
  for (const auto& row : rows) {
    for (char c : row) {
      const auto b = static_cast<unsigned char>(c);
      const unsigned n = escapes.size[b];
      if (n == 1) {
        *p++ = c;
      } else {
        std::memcpy(p, &escapes.text[b * 4], n);
        p += n;
      }
    }
    put(kParagraphEnd);
  }
  put(kTrailer);
}

}  // namespace besedka
