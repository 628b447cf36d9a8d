// RTF documents as line lists: each paragraph is a row.
#ifndef BESEDKA_PLATFORM_RTF_H_
#define BESEDKA_PLATFORM_RTF_H_

#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// True when `bytes` starts with "{\rtf".
bool IsRtf(std::string_view bytes);

// Reads the paragraphs of an RTF document into `rows` (replacing them), as
// Windows-1251 bytes; a character the code page cannot hold becomes '?'.
// Tolerant: unknown control words are ignored, destinations, pictures and
// \bin data skipped, a truncated document yields the rows it holds. Never
// reads past the end of `doc`.
void ReadRtf(std::string_view doc, std::vector<std::string>* rows);

// Writes `rows` (Windows-1251) as an RTF document into `out` (replacing it):
// one paragraph per row; ReadRtf gives the same rows back.
void WriteRtf(const std::vector<std::string>& rows, std::string* out);

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_RTF_H_
