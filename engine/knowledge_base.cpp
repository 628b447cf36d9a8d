#include "engine/knowledge_base.h"

#include <algorithm>
#include <cstdint>

#include "engine/text.h"

namespace besedka {
namespace {

// The row's first "^" that is not its first character, or npos.
size_t QuestionEnd(std::string_view row) { return row.empty() ? row.npos : row.find('^', 1); }

// Answer `k` (from 1) of a row whose question ends at `caret`.
std::string AnswerOf(std::string_view row, size_t caret, int32_t k) {
  size_t start = caret + 1;
  if (k >= 2) {
    // Right after the (k-1)-th ";" counted from the row's start; k never
    // exceeds the number of ";" in the row, so each one is found.
    start = 0;
    for (int32_t j = 1; j < k; ++j) start = row.find(';', start) + 1;
  }
  // Searching from the byte after the start lets an empty answer run on to
  // the next ";" instead of giving nothing.
  const size_t end = std::min(row.find(';', start + 1), row.size());
  return std::string(row.substr(start, end - start));
}

}  // namespace

std::optional<std::string_view> QuestionOf(std::string_view row) {
  const size_t caret = QuestionEnd(row);
  if (caret == row.npos) return std::nullopt;
  return row.substr(0, caret);
}

std::optional<std::string> LookUp(const LineList& knowledge, std::string_view current_input,
                                  Random* random) {
  for (size_t i = 1; i < knowledge.Count(); ++i) {
    const std::string_view row = knowledge[i];
    const size_t caret = QuestionEnd(row);
    if (caret == row.npos || row.find(';', caret + 1) == row.npos) continue;
    if (!KeywordScan(current_input, row.substr(0, caret))) continue;
    const auto answers = static_cast<int32_t>(std::count(row.begin(), row.end(), ';'));
    return AnswerOf(row, caret, 1 + random->Draw(answers));
  }
  return std::nullopt;
}

}  // namespace besedka
