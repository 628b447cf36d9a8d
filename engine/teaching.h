// Teaching from written conversations: each line learned as if typed after
// the line before it, the whole corpus worked out in memory in linear time.
// All texts are Windows-1251.
#ifndef BESEDKA_ENGINE_TEACHING_H_
#define BESEDKA_ENGINE_TEACHING_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/line_list.h"

namespace besedka {

// The first row (from row 1 on) asking each question, kept up to date while
// rows are added and moved to the end, so that a look-up costs no scan. It
// answers as FindQuestionRow would on the rows it holds.
class QuestionIndex {
 public:
  // Takes the rows of a knowledge base (row 0 the header, never indexed).
  explicit QuestionIndex(std::vector<std::string> rows);

  // The row that FindQuestionRow would find first for `question`, or
  // nothing. The reference holds until the next Add or MoveToEnd.
  std::string* FirstAsking(std::string_view question);
  // Every row asking `question`, in file order.
  std::vector<const std::string*> AllAsking(std::string_view question) const;

  // Appends a row.
  void Add(std::string row);
  // Moves the first row asking `question` to the end (after its text was
  // changed through FirstAsking); the other rows keep their order.
  void MoveFirstToEnd(std::string_view question);

  size_t Count() const { return live_; }
  // The rows in file order; the index is spent afterwards.
  std::vector<std::string> TakeRows();

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  // The rows asking one question, in file order, as a chain through next_.
  struct Chain {
    size_t head;
    size_t tail;
  };
  void Link(size_t slot);

  // Slots in file order; a moved row leaves a dead slot behind.
  std::vector<std::string> slots_;
  std::vector<bool> dead_;
  std::vector<size_t> next_;
  std::unordered_map<std::string, Chain> chains_;
  size_t live_ = 0;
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
  struct Pool {
    LineList rows;
    std::unordered_set<std::string> held;
  };

  QuestionIndex knowledge_;
  Pool pools_[2];         // question pool, statement pool
  std::string previous_;  // the formatted line before, empty at a start
  TeachingCounts counts_;
};

}  // namespace besedka

#endif  // BESEDKA_ENGINE_TEACHING_H_
