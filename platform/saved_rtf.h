// What RealDisk keeps of a large RTF file it has saved: each row's size and
// fingerprint, and where the bytes of each lie in the file. A learning turn
// saves the knowledge base with a row added, and maybe one row moved to the
// end; the next save of the file copies the bytes of the rows
// that are still the same from the file as saved instead of encoding them
// again. A row is known by its size and a fingerprint of its bytes rather
// than by a second copy of the text, which would cost as much memory as the
// rows themselves. The fingerprint is keyed by numbers drawn at random when
// the process starts, so that nobody can make two rows that pass for one:
// whatever the rows, two different rows of one size pass for the same only
// with a chance below 2^-60 times the number of their 7-byte pieces, and a
// save compares at most two rows that differ (where its change begins and
// where it ends). A fingerprint anyone can compute would not do: two rows
// made to share one, side by side, would have a save write the first in the
// place of the second.
#ifndef BESEDKA_PLATFORM_SAVED_RTF_H_
#define BESEDKA_PLATFORM_SAVED_RTF_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_list_cache.h"

namespace besedka {

class SavedRtf {
 public:
  SavedRtf() = default;
  SavedRtf(const SavedRtf&) = delete;
  SavedRtf& operator=(const SavedRtf&) = delete;
  ~SavedRtf();

  // How a save of new rows over the file can reuse its bytes: the header and
  // rows [0, kept) as they are, then the old rows [kept + 1, kept + 1 +
  // shifted) as new rows [kept, kept + shifted). New rows from kept +
  // shifted on are encoded.
  struct Plan {
    size_t kept = 0;
    size_t shifted = 0;
  };

  // `rows` were just written whole; `row_bytes` holds each row's size in the
  // document (RtfEncoder::RecordRowBytes).
  void Reset(const LineList& rows, const std::vector<uint64_t>& row_bytes);

  Plan PlanSave(const LineList& rows) const;

  // The file ranges a plan copies: the header and the kept rows from 0, and
  // the shifted rows (none when `shifted` is 0).
  uint64_t KeptBytes(const Plan& plan) const { return FileStart(plan.kept); }
  uint64_t ShiftedOffset(const Plan& plan) const { return FileStart(plan.kept + 1); }
  uint64_t ShiftedBytes(const Plan& plan) const;

  // `rows` were just written by `plan`; `row_bytes` holds the sizes of the
  // rows encoded, from kept + shifted on.
  void Update(const Plan& plan, const LineList& rows, const std::vector<uint64_t>& row_bytes);

  // The size of the file as saved.
  uint64_t FileBytes() const { return header_ + rows_file_bytes_ + TrailerBytes(); }
  // Where the trailer begins, after the last row's bytes.
  uint64_t RowsEnd() const { return header_ + rows_file_bytes_; }
  // Rows in the file as saved.
  size_t Count() const { return count_; }
  // The file was just saved as it was with `row` after its rows, taking
  // `row_file_bytes` bytes in the file.
  void Appended(std::string_view row, uint64_t row_file_bytes);

  // The file's status after the save; a save can reuse the file only while
  // its status is still this.
  FileIdentity identity;
  // Whether the rows load back as they are (RtfEncoder::exact).
  bool exact = true;

 private:
  // 16 bytes a row. Where a row lies in the file is the sum of the sizes
  // before it, added up when a save needs it: a save reads every row anyway.
  struct RowPrint {
    uint32_t size = 0;        // of the row
    uint32_t file_bytes = 0;  // of its bytes in the file; kHuge: 4 GB or more
    uint64_t fingerprint = 0;
  };
  static constexpr uint32_t kHuge = UINT32_MAX;
  static uint64_t FingerprintOf(std::string_view row);
  // Whether saved row `i` is `row`; never for a row of 4 GB or more in the file.
  bool Matches(size_t i, std::string_view row) const {
    const RowPrint& print = rows_[i];
    return print.file_bytes != kHuge && print.size == row.size() &&
           print.fingerprint == FingerprintOf(row);
  }
  static uint64_t TrailerBytes();

  uint64_t FileStart(size_t row) const;
  void Truncate(size_t count);
  void Reserve(size_t count);
  void Push(const RowPrint& print);

  // Grown with realloc, which for large blocks moves pages instead of copying
  // them, so that a save's added row never holds two copies at once.
  RowPrint* rows_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
  uint64_t rows_file_bytes_ = 0;  // the rows' bytes in the file, in all
  uint64_t header_ = 0;           // where the first row's bytes begin
};

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_SAVED_RTF_H_
