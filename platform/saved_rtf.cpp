#include "platform/saved_rtf.h"

#include <algorithm>

#include "platform/rtf.h"

namespace besedka {

void SavedRtf::Reset(const std::vector<std::string>& rows, const std::vector<uint64_t>& row_bytes) {
  text_.clear();
  text_ends_.clear();
  file_ends_.clear();
  header_ = RtfEncoder::HeaderBytes();
  Update(Plan{}, rows, row_bytes);
}

SavedRtf::Plan SavedRtf::PlanSave(const std::vector<std::string>& rows) const {
  const size_t old_count = text_ends_.size();
  Plan plan;
  while (plan.kept < std::min(rows.size(), old_count) && rows[plan.kept] == Row(plan.kept)) {
    ++plan.kept;
  }
  // One row deleted, the ones after it moved up (a row moved to the end).
  while (plan.kept + plan.shifted < rows.size() && plan.kept + 1 + plan.shifted < old_count &&
         rows[plan.kept + plan.shifted] == Row(plan.kept + 1 + plan.shifted)) {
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
  if (plan.kept < text_ends_.size()) {
    // Drops what follows the shifted rows, then the deleted row.
    const size_t row_start = TextStart(plan.kept);
    const size_t row_length = text_ends_[plan.kept] - row_start;
    const uint64_t row_file_bytes = file_ends_[plan.kept] - FileStart(plan.kept);
    text_.resize(text_ends_[plan.kept + plan.shifted]);
    text_.erase(row_start, row_length);
    for (size_t i = plan.kept; i < reused; ++i) {
      text_ends_[i] = text_ends_[i + 1] - row_length;
      file_ends_[i] = file_ends_[i + 1] - row_file_bytes;
    }
  }
  text_ends_.resize(reused);
  file_ends_.resize(reused);
  uint64_t file_end = FileStart(reused);
  for (size_t i = reused; i < rows.size(); ++i) {
    text_ += rows[i];
    text_ends_.push_back(text_.size());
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
  return FileStart(text_ends_.size()) + trailer;
}

}  // namespace besedka
