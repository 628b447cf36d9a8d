#include "store/saved_rtf.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "formats/hash_key.h"
#include "formats/rtf.h"

namespace besedka {

namespace {

constexpr uint64_t kPrime = (uint64_t{1} << 61) - 1;
constexpr uint64_t kPiece = (uint64_t{1} << 56) - 1;  // 7 bytes: a number below the prime

// h * point + c, up to a multiple of the prime; stays below 2^64 for any h
// below 2^64, a point below 2^60 and c below 2^62, or for h and point both
// below 2^61 and c below 2^62.
inline uint64_t MulAdd(uint64_t h, uint64_t point, uint64_t c) {
  const unsigned __int128 x = static_cast<unsigned __int128>(h) * point;
  return (static_cast<uint64_t>(x) & kPrime) + static_cast<uint64_t>(x >> 61) + c;
}

// The number below the prime that `h` stands for.
inline uint64_t Reduce(uint64_t h) {
  h = (h & kPrime) + (h >> 61);
  return h >= kPrime ? h - kPrime : h;
}

// The secret points, below 2^60, drawn once per process: r and s for the
// bytes of a row, t for the sequence of rows; with the powers t^k a block of
// k rows moves those before it by.
struct Points {
  uint64_t r, s, t;
  std::array<uint64_t, SavedRtf::kBlockRows + 1> shift;
};
const Points& SecretPoints() {
  static const Points points = [] {
    Points p{NewHashKey() >> 4, NewHashKey() >> 4, NewHashKey() >> 4, {}};
    p.shift[0] = 1;
    for (size_t k = 1; k < p.shift.size(); ++k) p.shift[k] = Reduce(MulAdd(p.shift[k - 1], p.t, 0));
    return p;
  }();
  return points;
}

inline uint64_t PieceAt(std::string_view row, size_t i) {
  uint64_t word;
  std::memcpy(&word, row.data() + i, 8);
  return word & kPiece;
}

// A row of size L is a polynomial in the points r and s, modulo the prime
// 2^61 - 1, whose coefficients are L + 1 and its 7-byte pieces p1..pm:
// P = ((L + 1) s^k + (p1 r + p2) s^(k-1) + ...) r^(j+1) + ... + pm, for k
// pairs of pieces and j + 1 pieces after them, the last the row's tail; its
// degree is at most m. Two
// rows of one size take the same steps, so their bytes' difference is a
// difference in a coefficient; two of different sizes differ in the term
// with the highest power of s and, among those, of r: the size's own. The
// pieces are taken two at a time with the second point so that the chain of
// dependent multiplies is half as long: a save's comparison of every row
// runs at some 3 GB/s.
uint64_t RowPrint(std::string_view row, const Points& points) {
  static_assert(std::endian::native == std::endian::little, "a piece is the low 7 bytes read");
  uint64_t h = row.size() + 1;
  size_t i = 0;
  for (; i + 15 <= row.size(); i += 14) {
    h = MulAdd(h, points.s, MulAdd(PieceAt(row, i), points.r, PieceAt(row, i + 7)));
  }
  for (; i + 8 <= row.size(); i += 7) h = MulAdd(h, points.r, PieceAt(row, i));
  uint64_t tail = 0;
  // An empty row may have no bytes to point at.
  if (i < row.size()) std::memcpy(&tail, row.data() + i, row.size() - i);
  return Reduce(MulAdd(h, points.r, tail));
}

// A block's fingerprint `h` with `row` added: the rows' polynomials are the
// coefficients of one in t, G = P1 t^(c-1) + P2 t^(c-2) + ... + Pc. Where two
// sequences of c rows first differ, so do the coefficients of G; its degree
// is at most c - 1 + m. The result is below 2^64 (not reduced) for any h
// below 2^64.
inline uint64_t WithRow(uint64_t h, std::string_view row, const Points& points) {
  return MulAdd(h, points.t, RowPrint(row, points));
}

}  // namespace

bool SavedRtf::Holds(const Block& block, const LineList& rows, size_t first) {
  if (first + block.rows > rows.Count()) return false;
  const Points& points = SecretPoints();
  uint64_t h = 0;
  for (size_t i = first; i < first + block.rows; ++i) h = WithRow(h, rows[i], points);
  return Reduce(h) == block.print;
}

void SavedRtf::Extend(Block* block, std::string_view row, uint64_t file_bytes) {
  block->print = Reduce(WithRow(block->print, row, SecretPoints()));
  block->bytes += file_bytes;
  ++block->rows;
}

void SavedRtf::Join(Block* block, const Block& after) {
  // The rows before `after` move up by a power of t a row.
  block->print = Reduce(MulAdd(block->print, SecretPoints().shift[after.rows], after.print));
  block->bytes += after.bytes;
  block->rows += after.rows;
}

void SavedRtf::AddRow(std::string_view row, uint64_t file_bytes) {
  if (blocks_.empty() || blocks_.back().rows == kBlockRows) {
    // Grown by an eighth: a doubling would hold up to twice the blocks.
    if (blocks_.size() == blocks_.capacity()) {
      blocks_.reserve(blocks_.size() + blocks_.size() / 8 + 16);
    }
    blocks_.emplace_back();
  }
  Extend(&blocks_.back(), row, file_bytes);
  ++count_;
  rows_file_bytes_ += file_bytes;
}

void SavedRtf::Clear() {
  blocks_.clear();
  count_ = 0;
  rows_file_bytes_ = 0;
  header_ = RtfEncoder::HeaderBytes();
}

void SavedRtf::Reset(const LineList& rows, const std::vector<uint64_t>& row_bytes) {
  Clear();
  blocks_.reserve((rows.Count() + kBlockRows - 1) / kBlockRows);
  for (size_t i = 0; i < rows.Count(); ++i) AddRow(rows[i], row_bytes[i]);
}

SavedRtf::Plan SavedRtf::PlanSave(const LineList& rows) const {
  Plan plan;
  plan.kept_bytes = header_;
  size_t block = 0;
  while (block < blocks_.size() && Holds(blocks_[block], rows, plan.kept)) {
    plan.kept += blocks_[block].rows;
    plan.kept_bytes += blocks_[block].bytes;
    ++block;
  }
  plan.kept_blocks = block;
  if (block == blocks_.size()) return plan;
  // One row of this block deleted: the blocks after it, one row earlier.
  const size_t from = plan.kept + blocks_[block].rows - 1;
  size_t row = from;
  uint64_t bytes = 0;
  for (++block; block < blocks_.size() && Holds(blocks_[block], rows, row); ++block) {
    row += blocks_[block].rows;
    bytes += blocks_[block].bytes;
  }
  if (row == from) return plan;
  plan.between = from - plan.kept;
  plan.shifted = row - from;
  plan.shifted_offset = plan.kept_bytes + blocks_[plan.kept_blocks].bytes;
  plan.shifted_bytes = bytes;
  plan.shifted_blocks = block - plan.kept_blocks - 1;
  return plan;
}

void SavedRtf::Reused(const Plan& plan, const LineList& rows,
                      const std::vector<uint64_t>& between_bytes) {
  const size_t first_shifted = plan.kept_blocks + 1;
  if (plan.shifted_blocks == 0) {
    blocks_.resize(std::min(blocks_.size(), plan.kept_blocks));
  } else {
    blocks_.resize(first_shifted + plan.shifted_blocks);
    // The rows between fill the last kept block, then take the place of the
    // block they were in (fewer than a block's rows: one of them is gone).
    size_t row = plan.kept;
    const size_t end = plan.kept + plan.between;
    for (; row < end && plan.kept_blocks > 0 && blocks_[plan.kept_blocks - 1].rows < kBlockRows;
         ++row) {
      Extend(&blocks_[plan.kept_blocks - 1], rows[row], between_bytes[row - plan.kept]);
    }
    size_t shifted_at = first_shifted;
    if (row < end) {
      Block& between = blocks_[plan.kept_blocks];
      between = Block{};
      for (; row < end; ++row) Extend(&between, rows[row], between_bytes[row - plan.kept]);
    } else {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(plan.kept_blocks));
      --shifted_at;
    }
    // Two blocks side by side that would fit in one become one.
    if (shifted_at > 0 && blocks_[shifted_at - 1].rows + blocks_[shifted_at].rows <= kBlockRows) {
      Join(&blocks_[shifted_at - 1], blocks_[shifted_at]);
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(shifted_at));
    }
  }
  count_ = 0;
  rows_file_bytes_ = 0;
  for (const Block& block : blocks_) {
    count_ += block.rows;
    rows_file_bytes_ += block.bytes;
  }
}

void SavedRtf::Appended(std::string_view row, uint64_t row_file_bytes) {
  AddRow(row, row_file_bytes);
}

bool SavedRtf::BlockOf(size_t row, BlockPlace* place) const {
  if (row >= count_) return false;
  size_t first = 0;
  uint64_t offset = header_;
  for (const Block& block : blocks_) {
    if (row < first + block.rows) {
      *place = BlockPlace{first, block.rows, offset, block.bytes};
      return true;
    }
    first += block.rows;
    offset += block.bytes;
  }
  return false;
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
