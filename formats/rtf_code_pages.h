// The code pages an RTF document may name for its \'hh bytes, each as a map
// straight to Windows-1251: the reader needs nothing else from them.
#ifndef BESEDKA_FORMATS_RTF_CODE_PAGES_H_
#define BESEDKA_FORMATS_RTF_CODE_PAGES_H_

#include <array>

namespace besedka {

struct CodePage {
  int number = 0;
  // The Windows-1251 byte of each byte of this code page; '?' where 1251 has
  // no such character. Bytes below 0x80 map to themselves.
  std::array<unsigned char, 256> to_cp1251{};
  // Double-byte code pages (Chinese, Japanese, Korean): a lead byte and the
  // byte after it are one character, which 1251 cannot hold.
  std::array<bool, 256> lead_byte{};
  bool double_byte = false;
};

// The code page numbered `number` (1251, 1252, 866, 10007, ...), or nullptr
// when this reader does not know it.
const CodePage* FindCodePage(int number);

// The code page of an RTF font's \fcharsetN, or 0 when the charset names none
// (1, the default charset) or is unknown.
int CodePageOfCharset(int charset);

}  // namespace besedka

#endif  // BESEDKA_FORMATS_RTF_CODE_PAGES_H_
