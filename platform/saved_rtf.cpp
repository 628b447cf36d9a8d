#include "platform/saved_rtf.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/hash_key.h"
#include "platform/rtf.h"

namespace besedka {

namespace {

constexpr uint64_t kPrime = (uint64_t{1} << 61) - 1;
constexpr uint64_t kPiece = (uint64_t{1} << 56) - 1;  // 7 bytes: a number below the prime

// The two secret points a row's polynomial is evaluated at, below 2^60,
// drawn once per process.
struct Points {
  uint64_t r, s;
};
const Points& SecretPoints() {
  static const Points points{NewHashKey() >> 4, NewHashKey() >> 4};
  return points;
}

// h * point + c, up to a multiple of the prime; stays below 2^64 for any h
// below 2^64, a point below 2^60 and c below 2^62.
inline uint64_t MulAdd(uint64_t h, uint64_t point, uint64_t c) {
  const unsigned __int128 x = static_cast<unsigned __int128>(h) * point;
  return (static_cast<uint64_t>(x) & kPrime) + static_cast<uint64_t>(x >> 61) + c;
}

inline uint64_t PieceAt(std::string_view row, size_t i) {
  uint64_t word;
  std::memcpy(&word, row.data() + i, 8);
  return word & kPiece;
}

}  // namespace

// A row's 7-byte pieces p1..pm are the coefficients of a polynomial in the
// secret points, P = (p1 r + p2) s^k + (p3 r + p4) s^(k-1) + ... , modulo
// the prime 2^61 - 1; for rows of one size the sequence of steps is the same,
// so two different rows give two different polynomials, whose difference,
// of degree at most m + 2, vanishes at no more than a (m + 2) / 2^60 share
// of the points (Schwartz-Zippel). The pieces are taken two at a time with
// the second point so that the chain of dependent multiplies is half as
// long: a save's comparison of every row runs at some 3 GB/s.
uint64_t SavedRtf::FingerprintOf(std::string_view row) {
  static_assert(std::endian::native == std::endian::little, "a piece is the low 7 bytes read");
  const Points& points = SecretPoints();
  uint64_t h = 0;
  size_t i = 0;
  for (; i + 15 <= row.size(); i += 14) {
    h = MulAdd(h, points.s, MulAdd(PieceAt(row, i), points.r, PieceAt(row, i + 7)));
  }
  for (; i + 8 <= row.size(); i += 7) h = MulAdd(h, points.r, PieceAt(row, i));
  uint64_t tail = 0;
  std::memcpy(&tail, row.data() + i, row.size() - i);
  h = MulAdd(h, points.r, tail);
  h = (h & kPrime) + (h >> 61);
  if (h >= kPrime) h -= kPrime;
  return h;
}

SavedRtf::~SavedRtf() { std::free(rows_); }

void SavedRtf::Truncate(size_t count) {
  for (size_t i = count; i < count_; ++i) rows_file_bytes_ -= rows_[i].file_bytes;
  count_ = std::min(count_, count);
}

void SavedRtf::Reserve(size_t count) {
  if (count <= capacity_) return;
  const size_t capacity = std::max(count, capacity_ + capacity_ / 8 + 64);
  void* grown = std::realloc(rows_, capacity * sizeof(RowPrint));
  if (grown == nullptr) throw std::bad_alloc();
  rows_ = static_cast<RowPrint*>(grown);
  capacity_ = capacity;
}

void SavedRtf::Push(const RowPrint& print) {
  Reserve(count_ + 1);
  rows_[count_++] = print;
  rows_file_bytes_ += print.file_bytes;
}

uint64_t SavedRtf::FileStart(size_t row) const {
  uint64_t at = header_;
  for (size_t i = 0; i < row; ++i) at += rows_[i].file_bytes;
  return at;
}

void SavedRtf::Reset(const LineList& rows, const std::vector<uint64_t>& row_bytes) {
  Truncate(0);
  header_ = RtfEncoder::HeaderBytes();
  Update(Plan{}, rows, row_bytes);
}

SavedRtf::Plan SavedRtf::PlanSave(const LineList& rows) const {
  const size_t old_count = count_;
  Plan plan;
  while (plan.kept < std::min(rows.Count(), old_count) && Matches(plan.kept, rows[plan.kept])) {
    ++plan.kept;
  }
  // One row deleted, the ones after it moved up (a row moved to the end).
  while (plan.kept + plan.shifted < rows.Count() && plan.kept + 1 + plan.shifted < old_count &&
         Matches(plan.kept + 1 + plan.shifted, rows[plan.kept + plan.shifted])) {
    ++plan.shifted;
  }
  return plan;
}

uint64_t SavedRtf::ShiftedBytes(const Plan& plan) const {
  uint64_t bytes = 0;
  for (size_t i = plan.kept + 1; i < plan.kept + 1 + plan.shifted; ++i)
    bytes += rows_[i].file_bytes;
  return bytes;
}

void SavedRtf::Update(const Plan& plan, const LineList& rows,
                      const std::vector<uint64_t>& row_bytes) {
  const size_t reused = plan.kept + plan.shifted;
  if (plan.kept < count_) {
    // Drops what follows the shifted rows, then the deleted row.
    Truncate(reused + 1);
    rows_file_bytes_ -= rows_[plan.kept].file_bytes;
    std::memmove(rows_ + plan.kept, rows_ + plan.kept + 1, plan.shifted * sizeof(RowPrint));
    --count_;
  }
  Truncate(reused);
  // Room for all at once: one move of the block, not one per growth.
  Reserve(rows.Count());
  for (size_t i = reused; i < rows.Count(); ++i) {
    const uint64_t file_bytes = row_bytes[i - reused];
    Push(RowPrint{static_cast<uint32_t>(rows[i].size()),
                  file_bytes >= kHuge ? kHuge : static_cast<uint32_t>(file_bytes),
                  FingerprintOf(rows[i])});
  }
}

void SavedRtf::Appended(std::string_view row, uint64_t row_file_bytes) {
  Push(RowPrint{static_cast<uint32_t>(row.size()),
                row_file_bytes >= kHuge ? kHuge : static_cast<uint32_t>(row_file_bytes),
                FingerprintOf(row)});
}

uint64_t SavedRtf::TrailerBytes() {
  static const uint64_t trailer = [] {
    std::string empty;
    WriteRtf({}, &empty);
    return empty.size() - RtfEncoder::HeaderBytes();
  }();
  return trailer;
}

}  // namespace besedka
