#include "selfdialogue/editor_fields.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace besedka {
namespace {

// The whole number `text` reads as (blanks around it allowed, a sign in
// front), saturated far outside the range so that no length of digits
// overflows; nothing when it reads as none.
std::optional<int64_t> ReadWholeNumber(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  constexpr int64_t kSaturated = int64_t{1} << 40;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min(kSaturated, value * 10 + (c - '0'));
  }
  return negative ? -value : value;
}

}  // namespace

int ReadIntervalField(std::string_view text) {
  const std::optional<int64_t> value = ReadWholeNumber(text);
  if (!value) return kMinIntervalMs;
  return static_cast<int>(std::clamp<int64_t>(*value, kMinIntervalMs, kMaxIntervalMs));
}

std::string ClampIntervalText(std::string_view text) {
  const std::optional<int64_t> value = ReadWholeNumber(text);
  if (value && *value < kMinIntervalMs) return std::to_string(kMinIntervalMs);
  if (value && *value > kMaxIntervalMs) return std::to_string(kMaxIntervalMs);
  return std::string(text);
}

EditorField PickFocusField(Clock* clock, Random* random) {
  random->Reseed(clock->MillisecondsSinceMidnightUtc());
  const int d = random->Draw(6) + 1;
  return d % 2 == 1 ? EditorField::kPath : EditorField::kInterval;
}

}  // namespace besedka
