#include "platform/saved_rtf.h"

#include <algorithm>
#include <cstring>

#include "platform/rtf.h"

namespace besedka {

namespace {

// The last step of MurmurHash3: every bit of `x` moves every bit of the result.
uint64_t Avalanche(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

}  // namespace

// Eight bytes a step, one multiply each, so that a save's comparison of
// every row runs at several GB/s.
SavedRtf::RowPrint SavedRtf::PrintOf(std::string_view row) {
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ row.size();
  size_t i = 0;
  for (; i + 8 <= row.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, row.data() + i, 8);
    h = (h ^ word) * 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 31;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, row.data() + i, row.size() - i);
  h = (h ^ tail) * 0x94d049bb133111ebULL;
  return RowPrint{row.size(), Avalanche(h)};
}

void SavedRtf::Reset(const std::vector<std::string>& rows, const std::vector<uint64_t>& row_bytes) {
  rows_.clear();
  file_ends_.clear();
  header_ = RtfEncoder::HeaderBytes();
  Update(Plan{}, rows, row_bytes);
}

SavedRtf::Plan SavedRtf::PlanSave(const std::vector<std::string>& rows) const {
  const size_t old_count = rows_.size();
  Plan plan;
  while (plan.kept < std::min(rows.size(), old_count) &&
         PrintOf(rows[plan.kept]) == rows_[plan.kept]) {
    ++plan.kept;
  }
  // One row deleted, the ones after it moved up (a row moved to the end).
  while (plan.kept + plan.shifted < rows.size() && plan.kept + 1 + plan.shifted < old_count &&
         PrintOf(rows[plan.kept + plan.shifted]) == rows_[plan.kept + 1 + plan.shifted]) {
    ++plan.shifted;
  }
  return plan;
}

uint64_t SavedRtf::ShiftedBytes(const Plan& plan) const {
  if (plan.shifted == 0) return 0;
  return file_ends_[plan.kept + plan.shifted] - ShiftedOffset(plan);
}

void SavedRtf::Update(const Plan& plan, const std::vector<std::string>& rows,
                      const std::vector<uint64_t>& row_bytes) {
  const size_t reused = plan.kept + plan.shifted;
  if (plan.kept < rows_.size()) {
    // Drops what follows the shifted rows, then the deleted row.
    const uint64_t row_file_bytes = file_ends_[plan.kept] - FileStart(plan.kept);
    rows_.resize(reused + 1);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(plan.kept));
    for (size_t i = plan.kept; i < reused; ++i) file_ends_[i] = file_ends_[i + 1] - row_file_bytes;
  }
  rows_.resize(reused);
  file_ends_.resize(reused);
  uint64_t file_end = FileStart(reused);
  for (size_t i = reused; i < rows.size(); ++i) {
    rows_.push_back(PrintOf(rows[i]));
    file_end += row_bytes[i - reused];
    file_ends_.push_back(file_end);
  }
}

uint64_t SavedRtf::FileBytes() const {
  static const uint64_t trailer = [] {
    std::string empty;
    WriteRtf({}, &empty);
    return empty.size() - RtfEncoder::HeaderBytes();
  }();
  return FileStart(rows_.size()) + trailer;
}

}  // namespace besedka
