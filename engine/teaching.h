// Teaching from written conversations: each line learned as if typed after
// the line before it, the whole corpus worked out in memory in linear time.
// All texts are Windows-1251.
#ifndef BESEDKA_ENGINE_TEACHING_H_
#define BESEDKA_ENGINE_TEACHING_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/text_table.h"
#include "formats/line_list.h"

namespace besedka {

// The first row (from row 1 on) asking each question, kept up to date while
// rows are added and moved to the end, so that a look-up costs no scan. It
// answers as FindQuestionRow would on the rows it holds.
class QuestionIndex {
 public:
  // Takes the rows of a knowledge base (row 0 the header, never indexed).
  explicit QuestionIndex(LineList rows);

  // The row that FindQuestionRow would find first for `question`, or
  // nothing. The view holds until the next Add or MoveFirstToEnd.
  std::optional<std::string_view> FirstAsking(std::string_view question) const;
  // Whether `holds(row)` for any row asking `question`, tried in file order.
  template <class Holds>
  bool AnyAsking(std::string_view question, const Holds& holds) const {
    const size_t chain = ChainOf(question);
    if (chain == kNone) return false;
    for (size_t slot = chains_[chain].head; slot != kNone; slot = next_[slot]) {
      if (holds(Row(slot))) return true;
    }
    return false;
  }

  // Appends a row.
  void Add(std::string_view row);
  // Moves the first row asking `question` to the end as `row` (its new text,
  // which asks the same question and is no view of these rows); the other
  // rows keep their order.
  void MoveFirstToEnd(std::string_view question, std::string_view row);
  // Moves the first row asking `question` to the end with `answer` appended
  // as AppendAnswer appends it. A long row is kept outside the list from
  // then on, so that a row given many answers is not copied at each one.
  void AppendToFirst(std::string_view question, std::string_view answer);

  // A number for `question`'s rows, kept while they move, or kNone when no
  // row asks it. Numbers run from 0 up, in the order questions appear.
  size_t QuestionNumber(std::string_view question) const { return ChainOf(question); }
  static constexpr size_t kNone = TextTable::kNone;
  // Bytes of rows copied by the moves so far: the work a test may count.
  size_t bytes_copied() const { return bytes_copied_; }

  size_t Count() const { return live_; }
  // The rows in file order; the index is spent afterwards.
  LineList TakeRows();

 private:
  // The rows asking one question, in file order, as a list through next_.
  struct Chain {
    size_t head;
    size_t tail;
  };
  size_t ChainOf(std::string_view question) const;
  void Link(size_t slot);
  std::string_view Row(size_t slot) const;
  // Moves the head of `chain` to a new last slot; the caller fills it.
  size_t MoveHeadToEnd(size_t chain);

  // Slots in file order; a moved row leaves a dead, emptied slot behind, so
  // that a move costs no shift of the rows after it.
  LineList slots_;
  std::vector<bool> dead_;
  std::vector<size_t> next_;
  std::vector<Chain> chains_;
  // The number of each question's chain, by the question of its head row.
  TextTable chain_of_;
  size_t live_ = 0;
  // Long rows that were given answers, by slot: each lives here, its slot
  // left empty, until TakeRows puts it back.
  std::unordered_map<size_t, std::string> long_rows_;
  size_t bytes_copied_ = 0;
};

// What a teaching added.
struct TeachingCounts {
  size_t conversations = 0;
  size_t lines = 0;
  size_t questions = 0;  // new question rows
  size_t answers = 0;    // answers added to rows
  size_t pool_rows = 0;  // rows added to the two pools
};

// Teaches conversations into a knowledge base and the two pools: for each
// line, a question row unless a row asks it already; from a conversation's
// second line on, the line in the pool the line before chooses (TargetPool)
// unless that pool holds it in any row, and as an answer of the first row
// asking the line before unless a row asking that holds it already, the
// row then moving to the end as a learned answer does. (With several rows
// asking one question, the first changes as rows move: looking at them all
// is what makes teaching the same lines again add nothing.)
class Teacher {
 public:
  // Takes the rows; Finish gives them back. An empty knowledge base gets a
  // header row first, so that no question becomes the header.
  Teacher(LineList knowledge, LineList question_pool, LineList statement_pool);

  // The next line starts a new conversation.
  void EndConversation();
  // Teaches one line of the current conversation. `line` holds no line
  // break and no "^" (which would end its question early).
  void Teach(std::string_view line);

  const TeachingCounts& counts() const { return counts_; }
  // Bytes of rows read or copied to check and add answers: the work a test
  // counts to see it grow with the lines taught, not with their square.
  size_t bytes_worked() const { return bytes_read_ + knowledge_.bytes_copied(); }
  // The rows of the knowledge base so far (header included).
  size_t KnowledgeRows() const { return knowledge_.Count(); }

  struct Result {
    LineList knowledge;
    LineList question_pool;
    LineList statement_pool;
  };
  // The files' rows as taught; the teacher is spent afterwards.
  Result Finish();

 private:
  // Whether a row asking the question before holds `phrase` as an answer.
  bool Held(std::string_view phrase);
  // Adds the closed answers of `row`, whose "^" is at `caret`, to those
  // known of question `number`.
  void KnowAnswers(size_t number, std::string_view row, size_t caret);
  void KnowAnswer(size_t number, std::string_view answer);
  // Whether `key` (of hash `hash`) is among the known answers' keys.
  bool Known(std::string_view key, uint64_t hash) const;

  struct Pool {
    LineList rows;
    TextTable held;  // every row's number, by its text
  };

  QuestionIndex knowledge_;
  Pool pools_[2];               // question pool, statement pool
  std::string previous_;        // the formatted line before, empty at a start
  std::string previous_asked_;  // it upper-cased: the question it asks
  TeachingCounts counts_;
  // The answers the rows of a question hold, closed by ";", gathered when
  // the question is first answered and kept up to date: a check costs the
  // length of the answer, not of the row. Keys are a question's number (4
  // bytes) and an answer, kept in known_keys_.
  std::vector<bool> answers_known_;  // by question number
  TextTable known_answers_;
  std::string known_keys_;
  std::vector<std::pair<size_t, size_t>> known_spans_;  // into known_keys_
  size_t bytes_read_ = 0;
};

}  // namespace besedka

#endif  // BESEDKA_ENGINE_TEACHING_H_
