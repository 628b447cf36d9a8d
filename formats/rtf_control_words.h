// The RTF control words the reader acts on, and what each one does. Every
// other control word is formatting and is ignored.
#ifndef BESEDKA_FORMATS_RTF_CONTROL_WORDS_H_
#define BESEDKA_FORMATS_RTF_CONTROL_WORDS_H_

#include <string_view>

namespace besedka {

enum class RtfAction : unsigned char {
  kRowEnd,        // ends the row: \par, \line, \page, \sect, \cell
  kChar,          // a character of its own: \tab, \emdash, \ldblquote, ...
  kDestination,   // the group holds no text and is skipped whole
  kFontTable,     // \fonttbl: the group defines fonts
  kFont,          // \fN: selects font N, or defines it inside the font table
  kFontCharset,   // \fcharsetN of the font being defined
  kFontCodePage,  // \cpgN of the font being defined
  kDefaultFont,   // \deffN
  kAnsiCodePage,  // \ansicpgN: the document's code page
  kCharsetMac,    // \mac, \pc, \pca: the document's character set
  kCharsetPc,
  kCharsetPca,
  kPlain,    // back to the default font
  kUc,       // \ucN: bytes of fallback after each \uN, in this group
  kUnicode,  // \uN: one Unicode character (N < 0 stands for N + 65536)
  kBin,      // \binN: N bytes of binary data follow
};

struct ControlWord {
  std::string_view name;
  RtfAction action;
  unsigned char byte = 0;  // for kChar, in Windows-1251
};

// The entry for a control word's name (without backslash or parameter), or
// nullptr for a word the reader ignores.
const ControlWord* FindControlWord(std::string_view name);

}  // namespace besedka

#endif  // BESEDKA_FORMATS_RTF_CONTROL_WORDS_H_
