/*
 * Keeps lines free of breaks by splitting added text, and gives a list a new stamp whenever its
 * lines may change.
 */
#include "platform/line_list.h"

#include <atomic>

namespace besedka {

uint64_t LineList::NewStamp() {
  static std::atomic<uint64_t> next{1};
  // Relaxed order is enough: the stamps need only differ, and they order no other memory.
  return next.fetch_add(1, std::memory_order_relaxed);
}

LineList& LineList::operator=(const LineList& other) {
  lines_ = other.lines_;
  Touch();
  return *this;
}

LineList& LineList::operator=(LineList&& other) noexcept {
  lines_ = std::move(other.lines_);
  Touch();
  // The source lost its lines, so its old stamp must not vouch for them any longer.
  other.Touch();
  return *this;
}

void SplitLines(std::string_view text, std::vector<std::string>* out) {
  size_t start = 0;
  const size_t n = text.size();
  while (start < n) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      out->emplace_back(text.substr(start));
      return;
    }
    out->emplace_back(text.substr(start, end - start));
    // Steps over CR LF as one break: in "a\r\nb" `end` is 1 and the next piece starts at 3.
    start = end + ((text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1);
  }
}

void LineList::Add(std::string_view text) {
  Touch();
  // Also catches the empty text, which adds one empty line here, while SplitLines would add none.
  if (text.find_first_of("\r\n") == std::string_view::npos) {
    lines_.emplace_back(text);
    return;
  }
  // A text that is only line breaks still adds the empty pieces before them.
  SplitLines(text, &lines_);
}

void LineList::Delete(size_t i) {
  Touch();
  if (i < lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string LineList::Text() const {
  size_t size = 0;
  for (const auto& line : lines_) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace besedka
