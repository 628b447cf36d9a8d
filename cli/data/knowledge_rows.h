// Knowledge-base rows taken apart for the data-care commands. A row is a
// question, "^", then answers each followed by ";"; row 0 is the header.
// All texts are Windows-1251 and all positions byte offsets into the row.
#ifndef BESEDKA_CLI_DATA_KNOWLEDGE_ROWS_H_
#define BESEDKA_CLI_DATA_KNOWLEDGE_ROWS_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/hash_key.h"
#include "formats/line_list.h"

namespace besedka {

// One answer of a row: the text from `begin` up to `end`, then the ";" at
// `end` when `closed` (the last answer of a malformed row may lack it).
struct AnswerSpan {
  size_t begin = 0;
  size_t end = 0;
  bool closed = true;
};

// A question row taken apart. Without a question (no "^" after the row's
// first character) the row has no answers either.
struct RowParts {
  std::optional<std::string_view> question;
  std::vector<AnswerSpan> answers;
};

// Takes `row` apart; the views point into it.
RowParts PartsOf(std::string_view row);

// The text of one answer of `row`, without its ";".
inline std::string_view AnswerText(std::string_view row, const AnswerSpan& answer) {
  return row.substr(answer.begin, answer.end - answer.begin);
}

// The ways a row breaks the form, in English for the report (a text of the
// catalogue: Tr translates it where it is shown).
enum class RowProblem { kEmptyRow, kNoCaret, kUnclosedAnswer, kEmptyAnswer, kSecondCaret };
std::string_view Describe(RowProblem problem);

// What is wrong with a question row; empty for a well-formed one.
std::vector<RowProblem> ProblemsOf(std::string_view row);

// A row that breaks the form made a question row: the text before its first
// "^" (after its first character) is the question, and it and each answer
// keep their text with "^" made a space and the blanks at their ends
// dropped; answers left empty go, and every answer gets its ";". A row
// without a question (or with a blank one) becomes its whole text, so
// mended, as a question without answers. Nothing (the row is to go) for a
// row with no text at all.
std::optional<std::string> RepairedRow(std::string_view row);

// Adds answers to the rows of a knowledge base while a command runs. A long
// row is taken apart on its first answer and then kept here, grown, until
// WriteBack: each answer costs its own length, however many the row holds.
class AnswerAdder {
 public:
  // `rows` must outlive the adder; a long row reads as before until
  // WriteBack, but its question stays.
  explicit AnswerAdder(LineList* rows) : rows_(rows) {}
  // Appends `answer` to row `row` as AppendAnswer does, unless one of the
  // row's answers (as PartsOf finds them) is `answer`. True when added.
  bool Add(size_t row, std::string_view answer);
  // Puts the grown rows into the list.
  void WriteBack();
  // Bytes of rows read and answers compared: the work a test may count.
  size_t bytes_worked() const { return bytes_worked_; }

 private:
  struct Grown {
    std::string row;
    std::unordered_set<std::string, KeyedTextHash> answers;
  };
  LineList* rows_;
  std::unordered_map<size_t, Grown> grown_;  // by row number
  size_t bytes_worked_ = 0;
};

// Case folding for searches: Latin and Cyrillic small letters become capitals
// (ё too, and the other Cyrillic letters of the code page); every other byte
// stays.
std::string FoldCase(std::string_view cp1251);

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_KNOWLEDGE_ROWS_H_
