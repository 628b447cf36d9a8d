// The two on-disk forms of a line list: RTF and plain text.
#ifndef BESEDKA_PLATFORM_LINE_LIST_FILE_H_
#define BESEDKA_PLATFORM_LINE_LIST_FILE_H_

#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// Reads the rows of a file's bytes into `rows` (replacing them). An RTF
// document is read as RTF; anything else as plain text (CR LF, CR and LF end
// a row; UTF-8 is decoded when the bytes are UTF-8 with a multi-byte
// sequence, otherwise they are Windows-1251). Returns false, leaving `rows`
// unchanged, when the bytes are neither: a plain text holding a NUL byte.
bool DecodeLineList(std::string_view bytes, std::vector<std::string>* rows);

// Each row followed by CR LF, into `out` (replacing it).
void EncodePlainText(const std::vector<std::string>& rows, std::string* out);

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_LINE_LIST_FILE_H_
