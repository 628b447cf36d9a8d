// RTF documents as line lists: each paragraph is a row.
#ifndef BESEDKA_PLATFORM_RTF_H_
#define BESEDKA_PLATFORM_RTF_H_

#include <cstddef>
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
// one paragraph per row; ReadRtf gives the same rows back (but for rows
// holding NUL, CR or LF, which no line list holds).
void WriteRtf(const std::vector<std::string>& rows, std::string* out);

// WriteRtf's document a part at a time, so that a file can be written as it
// is made, from a buffer small enough to stay in the processor's cache,
// without the whole document in memory.
class RtfEncoder {
 public:
  // `rows` must stay as they are while the encoder is used.
  explicit RtfEncoder(const std::vector<std::string>& rows) : rows_(rows) {}
  explicit RtfEncoder(std::vector<std::string>&&) = delete;

  // The next part into `*out` (replacing it): whole rows, up to the first
  // that reaches `part_bytes`, or what is left. False, with `*out` empty,
  // once the whole document has been given. The parts joined are WriteRtf's
  // document.
  bool Next(size_t part_bytes, std::string* out);

  // Whether ReadRtf gives back every row encoded so far exactly: true unless
  // one held NUL, CR or LF.
  bool exact() const { return exact_; }

 private:
  const std::vector<std::string>& rows_;
  size_t next_row_ = 0;
  bool started_ = false;
  bool done_ = false;
  bool exact_ = true;
};

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_RTF_H_
