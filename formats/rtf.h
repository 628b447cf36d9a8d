// RTF documents as line lists: each paragraph is a row.
#ifndef BESEDKA_FORMATS_RTF_H_
#define BESEDKA_FORMATS_RTF_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_list.h"

namespace besedka {

// Where the RTF document in a file's bytes begins: the offset of its
// "{\rtf", which editors may put after a UTF-8 byte-order mark and white
// space (blank lines); npos when the bytes are no RTF document.
size_t RtfStart(std::string_view bytes);

// True when `bytes` hold an RTF document (RtfStart finds one).
bool IsRtf(std::string_view bytes);

// For `head`, a file's first bytes, in which RtfStart finds no document:
// whether it may find one once more bytes follow. True while `head` holds no
// more than a byte-order mark, white space and the beginning of "{\rtf".
bool MayBecomeRtf(std::string_view head);

// Reads the paragraphs of an RTF document into `rows` (replacing them), as
// Windows-1251 bytes; a character the code page cannot hold becomes '?'.
// What comes before the document's "{\rtf" (see RtfStart) is no part of it.
// Tolerant: unknown control words are ignored, destinations, pictures and
// \bin data skipped, a truncated document yields the rows it holds. Never
// reads past the end of `doc`.
void ReadRtf(std::string_view doc, LineList* rows);

// As ReadRtf, returning the reader's count of its units of work (tokens,
// runs of text, group and font-table steps), for tests that check it stays
// in proportion to the document's size whatever the document holds.
uint64_t ReadRtfCountingWork(std::string_view doc, LineList* rows);

// ReadRtf a piece at a time, so that a file can be read without all its
// bytes in memory: whatever the pieces, the rows are ReadRtf's rows of the
// whole, byte for byte. A row is added to the list once it is complete.
class RtfPieceReader {
 public:
  // Replaces the rows of `*rows`, which must outlive the reader and be left
  // alone while it is used (but for reading the rows it added and for
  // DropCompletedRows). Room for the text to come, if known, is reserved in
  // it after constructing the reader and before the first Read.
  explicit RtfPieceReader(LineList* rows);
  ~RtfPieceReader();
  RtfPieceReader(const RtfPieceReader&) = delete;
  RtfPieceReader& operator=(const RtfPieceReader&) = delete;

  // Reads the document's next bytes, those from where the last call stopped
  // consuming on, as far as it can be sure of them, and returns how many it
  // consumed. The caller passes the rest again, followed by more bytes. A
  // call that consumes nothing needs more bytes at once: grow the piece
  // (doubling it keeps the work in proportion to the document). `last`:
  // nothing follows (the end of the document or file), so everything is
  // consumed, a truncated document giving the rows it holds; the reader is
  // then finished and consumes any later bytes without reading them. What
  // comes before the document's "{\rtf" (see RtfStart) is no part of it.
  size_t Read(std::string_view bytes, bool last);

  // True once the document's closing brace is read: nothing after it counts,
  // so a caller may stop reading and call Read({}, true) to finish.
  bool done() const;

  // Deletes the rows added so far from the list (the row being read stays
  // with the reader), so that a caller can stream a file's rows without
  // keeping them.
  void DropCompletedRows();

  // Units of work so far, as ReadRtfCountingWork counts them, and the bytes
  // that a Read left for the next one to look at again.
  uint64_t work() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes `rows` (Windows-1251) as an RTF document into `out` (replacing it):
// one paragraph per row; ReadRtf gives the same rows back (but for rows
// holding NUL, CR or LF, which no line list holds).
void WriteRtf(const LineList& rows, std::string* out);

// WriteRtf's document a part at a time, so that a file can be written as it
// is made, from a buffer small enough to stay in the processor's cache,
// without the whole document in memory.
class RtfEncoder {
 public:
  // `rows` must stay as they are while the encoder is used. From a
  // `first_row` above 0 the parts are the document's from that row's bytes
  // on (no header).
  explicit RtfEncoder(const LineList& rows, size_t first_row = 0)
      : rows_(rows), next_row_(first_row), header_(first_row == 0) {}
  explicit RtfEncoder(LineList&&, size_t = 0) = delete;
  // The bytes of rows [first_row, end_row) alone: no header, and the trailer
  // only when `end_row` is the number of rows.
  RtfEncoder(const LineList& rows, size_t first_row, size_t end_row)
      : rows_(rows), next_row_(first_row), end_row_(end_row), header_(false) {}
  RtfEncoder(LineList&&, size_t, size_t) = delete;

  // Has the size in the document of each row encoded from now on (its bytes
  // and the paragraph end) appended to `*sizes`, which grows as it goes: a
  // caller taking the sizes of many rows takes them a part at a time.
  void RecordRowBytes(std::vector<uint64_t>* sizes) { row_bytes_ = sizes; }

  // Leaves the trailer out: for rows that more rows follow.
  void OmitTrailer() { trailer_ = false; }

  // The size of the document's header, before the first row's bytes.
  static size_t HeaderBytes();

  // The next part into `*out` (replacing it): whole rows, up to the first
  // that reaches `part_bytes`, or what is left. False, with `*out` empty,
  // once the whole document has been given. The parts joined are WriteRtf's
  // document.
  bool Next(size_t part_bytes, std::string* out);

  // Whether ReadRtf gives back every row encoded so far exactly: true unless
  // one held NUL, CR or LF.
  bool exact() const { return exact_; }

 private:
  const LineList& rows_;
  size_t next_row_;
  size_t end_row_ = SIZE_MAX;  // the rows' end when larger
  bool header_;
  bool trailer_ = true;
  std::vector<uint64_t>* row_bytes_ = nullptr;
  bool started_ = false;
  bool done_ = false;
  bool exact_ = true;
};

}  // namespace besedka

#endif  // BESEDKA_FORMATS_RTF_H_
