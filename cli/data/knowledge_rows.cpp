/*
 * Splits, checks, extends and repairs knowledge base rows of the form question^answer;answer; and
 * folds the case of Windows-1251 text. PartsOf yields positions in the row rather than copies, and
 * AnswerAdder and RepairedRow read the answers through them. ProblemsOf walks the same separators
 * but only reports what is wrong. AnswerAdder may hold changed rows back from the list, so
 * WriteBack has to follow the last Add.
 */
#include "cli/data/knowledge_rows.h"

#include <array>

#include "engine/knowledge_base.h"
#include "options/messages.h"
#include "platform/cp1251.h"

namespace besedka {

RowParts PartsOf(std::string_view row) {
  RowParts parts;
  parts.question = QuestionOf(row);
  if (!parts.question) return parts;
  // Answers start just past the "^". In "Q^a;b" the spans are 2 to 3, closed, and 4 to 5, not
  // closed; "Q^" has none, and two semicolons in a row give an empty span.
  size_t begin = parts.question->size() + 1;
  while (begin < row.size()) {
    const size_t semicolon = row.find(';', begin);
    if (semicolon == std::string_view::npos) {
      parts.answers.push_back({begin, row.size(), false});
      break;
    }
    parts.answers.push_back({begin, semicolon, true});
    begin = semicolon + 1;
  }
  return parts;
}

bool AnswerAdder::Add(size_t row, std::string_view answer) {
  // A short row is read and written in the list, as cheap as keeping it.
  constexpr size_t kLongRow = 4096;
  // A row that reaches the limit through Set below takes the other path on its next Add. Once in
  // grown_, a row stays there until WriteBack, since the copy in the list lacks its new answers.
  if ((*rows_)[row].size() < kLongRow && !grown_.contains(row)) {
    std::string target((*rows_)[row]);
    bytes_worked_ += target.size();
    for (const AnswerSpan& span : PartsOf(target).answers) {
      if (AnswerText(target, span) == answer) return false;
    }
    AppendAnswer(&target, answer);
    rows_->Set(row, target);
    return true;
  }
  auto [at, first] = grown_.try_emplace(row);
  Grown& grown = at->second;
  // Only the first Add to a long row pays for splitting it; later ones just look the answer up
  // among those collected here.
  if (first) {
    grown.row = (*rows_)[row];
    bytes_worked_ += grown.row.size();
    for (const AnswerSpan& span : PartsOf(grown.row).answers) {
      grown.answers.emplace(AnswerText(grown.row, span));
    }
  }
  bytes_worked_ += answer.size();
  // False means the row already has this answer, and the row text is left as it was.
  if (!grown.answers.emplace(answer).second) return false;
  AppendAnswer(&grown.row, answer);
  return true;
}

void AnswerAdder::WriteBack() {
  for (auto& [row, grown] : grown_) rows_->Set(row, grown.row);
  // Emptied so that a later Add starts from the row as the list then holds it, not from an
  // outdated copy.
  grown_.clear();
}

std::string_view Describe(RowProblem problem) {
  switch (problem) {
    case RowProblem::kEmptyRow:
      return TrLater("an empty row");
    case RowProblem::kNoCaret:
      return TrLater("no \"^\" after the question");
    case RowProblem::kUnclosedAnswer:
      return TrLater("the last answer has no closing \";\"");
    case RowProblem::kEmptyAnswer:
      return TrLater("an empty answer");
    case RowProblem::kSecondCaret:
      return TrLater("a second \"^\" in the answers");
  }
  return "";
}

std::vector<RowProblem> ProblemsOf(std::string_view row) {
  if (row.empty()) return {RowProblem::kEmptyRow};
  const std::optional<std::string_view> question = QuestionOf(row);
  if (!question) return {RowProblem::kNoCaret};
  // The answers as PartsOf splits them, looked at without being kept: this
  // runs on every row of a knowledge base.
  bool empty_answer = false;
  bool unclosed = false;
  for (size_t begin = question->size() + 1; begin < row.size();) {
    const size_t semicolon = row.find(';', begin);
    if (semicolon == std::string_view::npos) {
      unclosed = true;
      break;
    }
    empty_answer = empty_answer || semicolon == begin;
    begin = semicolon + 1;
  }
  // One row can have several problems: "Q^;a^b" gives an empty answer, an unclosed one and a
  // second "^", in that order.
  std::vector<RowProblem> problems;
  if (empty_answer) problems.push_back(RowProblem::kEmptyAnswer);
  if (unclosed) problems.push_back(RowProblem::kUnclosedAnswer);
  // A phrase that held "^" ended its question early: the rest reads as answers.
  if (row.find('^', question->size() + 1) != std::string_view::npos) {
    problems.push_back(RowProblem::kSecondCaret);
  }
  return problems;
}

namespace {

// `text` with "^" made spaces and without blanks at its ends.
std::string Mended(std::string_view text) {
  std::string mended(text);
  for (char& c : mended) c = c == '^' ? ' ' : c;
  const size_t first = mended.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return mended.substr(first, mended.find_last_not_of(' ') - first + 1);
}

}  // namespace

// " Q ^ a^b ;;c" becomes "Q^a b;c;": blanks trimmed, the inner "^" made a space, the empty answer
// dropped and the last one closed. When no question is left, the whole row becomes the question,
// and a row of nothing but spaces and "^" gives nullopt.
std::optional<std::string> RepairedRow(std::string_view row) {
  const RowParts parts = PartsOf(row);
  // A blank question would be found in every phrase with a space.
  const std::string question = parts.question ? Mended(*parts.question) : "";
  if (question.empty()) {
    std::string whole = Mended(row);
    if (whole.empty()) return std::nullopt;
    return whole + "^";
  }
  std::string repaired = question + "^";
  for (const AnswerSpan& span : parts.answers) {
    const std::string answer = Mended(AnswerText(row, span));
    if (!answer.empty()) repaired += answer + ";";
  }
  return repaired;
}

namespace {

std::array<char, 256> MakeFoldTable() {
  std::array<char, 256> table;
  for (int byte = 0; byte < 256; ++byte) {
    char32_t cp = Cp1251ToUnicode(static_cast<unsigned char>(byte));
    if (cp >= U'a' && cp <= U'z') cp -= 0x20;
    if (cp >= 0x0430 && cp <= 0x044F) cp -= 0x20;  // а..я
    // These letters lie 0x50 above their capitals, not 0x20: ё is U+0451 and Ё is U+0401.
    if (cp >= 0x0450 && cp <= 0x045F) cp -= 0x50;  // ё, ђ, ѓ, є ... џ
    if (cp == 0x0491) cp = 0x0490;                 // ґ
    // A code point that has no Windows-1251 byte leaves the table entry equal to the byte itself.
    table[byte] = static_cast<char>(UnicodeToCp1251(cp).value_or(static_cast<unsigned char>(byte)));
  }
  return table;
}

}  // namespace

std::string FoldCase(std::string_view cp1251) {
  static const std::array<char, 256> kTable = MakeFoldTable();
  std::string folded(cp1251);
  // The cast is needed where char is signed: Cyrillic bytes are above 0x7F and would give a
  // negative index. Each byte maps to one byte, so the length and positions stay the same.
  for (char& c : folded) c = kTable[static_cast<unsigned char>(c)];
  return folded;
}

}  // namespace besedka
