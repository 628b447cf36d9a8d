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
  };
  Cause cause = Cause::kNulByte;
  // The line that holds it, from 1, as an editor counts them: CR LF, a lone
  // CR and a lone LF each end a line.
  size_t line = 0;
  // kNotInCp1251: the first such character.
  char32_t character = 0;

  // For a message, in ASCII: "line 3: U+00E9, a character Windows-1251 lacks".
  std::string Describe() const;
};

// Reads the rows of a file's bytes into `rows` (replacing them). An RTF
// document (see RtfStart) is read as RTF; anything else as plain text (CR LF,
// CR and LF end a row; UTF-8 is decoded when the bytes are UTF-8 with a
// multi-byte sequence, otherwise they are Windows-1251). Returns false,
// leaving `rows` unchanged and saying why in `*why` when given, when the
// bytes are neither: a plain text holding a NUL byte, or UTF-8 text holding
// a character Windows-1251 cannot hold (which a save would lose).
bool DecodeLineList(std::string_view bytes, LineList* rows, Unreadable* why = nullptr);

// Each row followed by CR LF, into `out` (replacing it).
void EncodePlainText(const LineList& rows, std::string* out);

}  // namespace besedka

#endif  // BESEDKA_FORMATS_LINE_LIST_FILE_H_
