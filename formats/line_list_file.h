// The two on-disk forms of a line list: RTF and plain text.
#ifndef BESEDKA_FORMATS_LINE_LIST_FILE_H_
#define BESEDKA_FORMATS_LINE_LIST_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_list.h"

namespace besedka {

// Why a file's bytes are neither RTF nor text, and where.
struct Unreadable {
  enum class Cause {
    kNulByte,      // a NUL byte, which no text holds
    kNotInCp1251,  // UTF-8 text holding a character that Windows-1251 lacks
    kBrokenUtf8,   // text from outside, UTF-8 but for a stray byte
  };
  Cause cause = Cause::kNulByte;
  // The line that holds it, from 1, as an editor counts them: CR LF, a lone
  // CR and a lone LF each end a line.
  size_t line = 0;
  // kNotInCp1251: the first such character; kBrokenUtf8: the first stray
  // byte's value.
  char32_t character = 0;
  // kBrokenUtf8: where that byte lies in the file, from 0.
  size_t offset = 0;

  // For a message, in ASCII: "line 3: U+00E9, a character Windows-1251 lacks".
  std::string Describe() const;
};

// Reads the rows of a file's bytes into `rows` (replacing them). An RTF
// document (see RtfStart) is read as RTF; anything else as plain text (CR LF,
// CR and LF end a row; UTF-8 is decoded when the bytes are UTF-8 with a
// multi-byte sequence, otherwise they are Windows-1251). Returns false,
// leaving `rows` unchanged and saying why in `*why` when given, when the
// bytes are neither: a plain text holding a NUL byte, or UTF-8 text holding
// a character Windows-1251 cannot hold (which a save would lose), and text
// from outside that FindBrokenUtf8 refuses.
// Who gave a plain text.
enum class TextOrigin {
  // The program's own files: text that is not UTF-8 throughout is
  // Windows-1251, as the program has always read them.
  kDataFile,
  // Text to be taken in from outside (teach, merge, import): text that is
  // mostly UTF-8 but holds a stray byte is refused (kBrokenUtf8), since
  // taken as Windows-1251 every letter of it would become two wrong ones.
  kOutside,
};

// Fills `*why` and returns true when `bytes`, plain text, are mostly UTF-8
// but hold a stray byte (Utf8Survey::BrokenUtf8); a byte-order mark is
// counted in the offset.
bool FindBrokenUtf8(std::string_view bytes, Unreadable* why);

bool DecodeLineList(std::string_view bytes, LineList* rows, Unreadable* why = nullptr,
                    TextOrigin origin = TextOrigin::kDataFile);

// Each row followed by CR LF, into `out` (replacing it).
void EncodePlainText(const LineList& rows, std::string* out);

}  // namespace besedka

#endif  // BESEDKA_FORMATS_LINE_LIST_FILE_H_
