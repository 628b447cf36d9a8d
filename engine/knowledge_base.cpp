#include "engine/knowledge_base.h"

#include <algorithm>
#include <bitset>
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

// The byte pairs of a text: a key the keyword scan finds occurs in the text
// as it is, so its first two bytes (its one byte, for a key of one) do too.
// Most rows are rejected by that alone, without looking for their "^".
class Prefilter {
 public:
  explicit Prefilter(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      bytes_.set(b);
      if (i + 1 < text.size()) pairs_.set(b | static_cast<unsigned char>(text[i + 1]) << 8);
    }
  }

  // False only for a row whose question cannot occur in the text (or which
  // has none).
  bool MayMatch(std::string_view row) const {
    if (row.size() < 2) return row.empty() ? false : bytes_[static_cast<unsigned char>(row[0])];
    const auto first = static_cast<unsigned char>(row[0]);
    if (row[1] == '^') return bytes_[first];  // a question of one byte
    return pairs_[first | static_cast<unsigned char>(row[1]) << 8];
  }

 private:
  std::bitset<256> bytes_;
  std::bitset<65536> pairs_;
};

}  // namespace

std::optional<std::string_view> QuestionOf(std::string_view row) {
  const size_t caret = QuestionEnd(row);
  if (caret == row.npos) return std::nullopt;
  return row.substr(0, caret);
}

void AppendAnswer(std::string* row, std::string_view answer) {
  const std::optional<std::string_view> question = QuestionOf(*row);
  // The answers start after the question's "^"; the last one is closed when
  // the row ends in ";".
  if (question && row->size() > question->size() + 1 && row->back() != ';') row->push_back(';');
  row->append(answer);
  row->push_back(';');
}

size_t FindQuestionRow(const LineList& knowledge, std::string_view text) {
  const size_t n = text.size();
  if (n == 0) return 0;  // a question has at least one byte
  if (text.find('^', 1) != text.npos) {
    for (size_t i = 1; i < knowledge.Count(); ++i) {
      if (QuestionOf(knowledge[i]) == text) return i;
    }
    return 0;
  }
  // Without a "^" of its own after its first byte, `text` is a row's
  // question exactly when the row starts with it and a "^" follows: no need
  // to look for the row's "^".
  for (size_t i = 1; i < knowledge.Count(); ++i) {
    const std::string_view row = knowledge[i];
    if (row.size() > n && row[n] == '^' && row.compare(0, n, text) == 0) return i;
  }
  return 0;
}

std::optional<std::string> LookUp(const LineList& knowledge, std::string_view current_input,
                                  Random* random) {
  const Prefilter prefilter(current_input);
  for (size_t i = 1; i < knowledge.Count(); ++i) {
    const std::string_view row = knowledge[i];
    if (!prefilter.MayMatch(row)) continue;
    const size_t caret = QuestionEnd(row);
    if (caret == row.npos || row.find(';', caret + 1) == row.npos) continue;
    if (!KeywordScan(current_input, row.substr(0, caret))) continue;
    const auto answers = static_cast<int32_t>(std::count(row.begin(), row.end(), ';'));
    return AnswerOf(row, caret, 1 + random->Draw(answers));
  }
  return std::nullopt;
}

}  // namespace besedka
