// What RealDisk keeps of a large RTF file it has saved: its rows in blocks
// of up to 64, and for each block a fingerprint of the block's rows and the
// size of their bytes in the file. A learning turn saves the knowledge base
// with a row added, and maybe one row moved to the end; the next save of the
// file copies the bytes of the blocks that are still the same from the file
// as saved, those after a deleted row one row earlier in the new rows, and
// encodes only the rest of the block the row left and the rows added.
//
// Rows are known by a fingerprint rather than by a second copy of the text,
// which would cost as much memory as the rows, and by the block rather than
// one by one: 16 bytes a block is a quarter of a byte a row, and never more
// than half a byte (any two blocks side by side hold more than 64 rows),
// where a fingerprint and a size a row would be a quarter of the text. Why
// 64: the rest of the block a row left is encoded again, some 4 KB of text
// in a knowledge base, microseconds next to the copy of the other rows; a
// save's fingerprint of every row costs the same whatever the blocks hold,
// and larger blocks would save only a fraction of a byte a row more.
//
// The fingerprint is keyed by numbers drawn at random when the process
// starts, so that nobody can make two sequences of rows that pass for one.
// A block's fingerprint is a polynomial in three secret points, one for the
// sequence and two for the bytes within a row (see saved_rtf.cpp), whose
// coefficients are its rows' sizes and bytes. A save compares a block with
// as many new rows as it holds; where the rows differ in any byte or in
// where one ends, the two polynomials differ, and they agree at no more than
// a (c + m) / 2^60 share of the points for c rows whose longest has m 7-byte
// pieces (Schwartz-Zippel): below 2^-51 for 64 rows of up to 2 KB. A save
// compares at most two blocks that differ (where its change begins and
// where the shifted rows end). A fingerprint anyone can compute would not
// do: two blocks made to share one, side by side, would have a save write
// the first in the place of the second.
#ifndef BESEDKA_STORE_SAVED_RTF_H_
#define BESEDKA_STORE_SAVED_RTF_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/line_list_cache.h"

namespace besedka {

class SavedRtf {
 public:
  SavedRtf() = default;
  SavedRtf(const SavedRtf&) = delete;
  SavedRtf& operator=(const SavedRtf&) = delete;
  SavedRtf(SavedRtf&&) = default;
  SavedRtf& operator=(SavedRtf&&) = default;

  // The most rows a block holds.
  static constexpr size_t kBlockRows = 64;

  // How a save of new rows over the file can reuse its bytes. The new rows
  // are, in order: `kept` rows the file holds as they are, after its header
  // (the file's first `kept_bytes` bytes); `between` rows to encode; `shifted`
  // rows the file holds one row later, as `shifted_bytes` bytes from
  // `shifted_offset` (the row before them deleted); the rest, to encode.
  struct Plan {
    size_t kept = 0;
    size_t between = 0;
    size_t shifted = 0;
    uint64_t kept_bytes = 0;
    uint64_t shifted_offset = 0;
    uint64_t shifted_bytes = 0;
    // The blocks the rows above fill.
    size_t kept_blocks = 0;
    size_t shifted_blocks = 0;
  };

  // An image of a document with no rows yet (its header only), to which
  // Appended adds the rows as they are written.
  void Clear();
  // `rows` were just written whole; `row_bytes` holds each row's size in the
  // document (RtfEncoder::RecordRowBytes).
  void Reset(const LineList& rows, const std::vector<uint64_t>& row_bytes);

  Plan PlanSave(const LineList& rows) const;

  // `rows` are being written by `plan`, up to the shifted rows; `between_bytes`
  // holds the sizes of the rows encoded between. The rows after the shifted
  // ones are to be added by Appended.
  void Reused(const Plan& plan, const LineList& rows, const std::vector<uint64_t>& between_bytes);

  // The file was just saved as it was with `row` added at the end, which
  // takes `row_file_bytes` of it (its bytes and the paragraph end).
  void Appended(std::string_view row, uint64_t row_file_bytes);

  // Where the block that holds a row lies in the file: its rows from
  // `first_row` on, `bytes` bytes from `offset` on. Each block's bytes read
  // between the file's header and trailer give its rows.
  struct BlockPlace {
    size_t first_row = 0;
    size_t rows = 0;
    uint64_t offset = 0;
    uint64_t bytes = 0;
  };
  // False when `row` is not below Count().
  bool BlockOf(size_t row, BlockPlace* place) const;

  // Rows in the file as saved.
  size_t Count() const { return count_; }
  // Where the file's trailer begins, after the last row's bytes.
  uint64_t RowsEnd() const { return header_ + rows_file_bytes_; }
  // The size of the file as saved.
  uint64_t FileBytes() const { return RowsEnd() + TrailerBytes(); }
  // The memory the image holds for its rows.
  size_t HeldBytes() const { return blocks_.capacity() * sizeof(Block); }

  // The file's status after the save; a save can reuse the file only while
  // its status is still this.
  FileIdentity identity;
  // Whether the rows load back as they are (RtfEncoder::exact).
  bool exact = true;

 private:
  struct Block {
    uint64_t print = 0;       // of its rows, below the prime 2^61 - 1
    uint64_t bytes : 56 = 0;  // of its rows in the file
    uint64_t rows : 8 = 0;    // 1 to kBlockRows
  };
  static_assert(sizeof(Block) == 16);

  // Whether `block` is the `rows` from `first` on.
  static bool Holds(const Block& block, const LineList& rows, size_t first);
  // `row` added to the end of `*block`.
  static void Extend(Block* block, std::string_view row, uint64_t file_bytes);
  // The rows of `after` added to the end of `*block`.
  static void Join(Block* block, const Block& after);
  // `row` added to the end of the last block, or of a new one when that is full.
  void AddRow(std::string_view row, uint64_t file_bytes);
  static uint64_t TrailerBytes();

  std::vector<Block> blocks_;
  size_t count_ = 0;              // rows
  uint64_t rows_file_bytes_ = 0;  // the rows' bytes in the file, in all
  uint64_t header_ = 0;           // where the first row's bytes begin
};

}  // namespace besedka

#endif  // BESEDKA_STORE_SAVED_RTF_H_
