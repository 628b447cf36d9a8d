// The answer pools and the learning: the reply for a phrase the knowledge
// base cannot answer, and what the program keeps of the exchange. All texts
// are Windows-1251.
#ifndef BESEDKA_ENGINE_LEARNING_H_
#define BESEDKA_ENGINE_LEARNING_H_

#include <string>
#include <string_view>
#include <vector>

#include "formats/line_list.h"
#include "platform/random.h"
#include "store/disk.h"

namespace besedka {

// The form in which a phrase is stored: a row cannot hold a line break, so
// line breaks at the end are dropped and each other one (CR LF, CR or LF)
// becomes a space. A text without line breaks is its own one-line form.
std::string OneLine(std::string_view text);

// The formatted phrase as the pools and the knowledge base keep it: the input
// made one line, then capitalised and punctuated. An echo "Что?" CR LF is
// shown as "Что?" CR LF "." but kept as "Что?". Empty for an input of
// nothing but line breaks.
std::string StoredPhrase(std::string_view input_text);

// The pool drawn from: the question pool when the phrase ends in "?".
const char* DrawnPool(std::string_view phrase);

// The pool learned into: the question pool when the previous reply holds a
// "?" anywhere.
const char* TargetPool(std::string_view previous_reply);

// A row of the pool from row 1 on equals the phrase.
bool PoolHolds(RowFile* pool, std::string_view phrase);

// What the pool step and the learning of one turn work with. Every decision
// is taken on the phrase and the input as the turn made them, line breaks
// included; only what is written takes the one-line form. So an echo
// "Что?" CR LF "." is drawn from the statement pool, is held by no pool row
// and is never a known question, and yet is stored as "Что?".
struct LearningInput {
  // The formatted phrase: picks the drawn pool; a pool row must equal it.
  std::string phrase;
  // What is written to the pools and the knowledge base: StoredPhrase.
  std::string stored_phrase;
  // The upper-cased input: a known question must equal it.
  std::string current_input;
  std::string previous_reply_raw;    // the previous turn's reply
  std::string previous_reply_upper;  // the same, upper-cased
};

class Learning {
 public:
  // All must outlive the object. The buffer is scratch: each step loads the
  // knowledge base into it first. The pools are loaded for a few rows only
  // (Disk::LoadRowFile): a turn never holds their rows.
  Learning(Disk* disk, Random* random, LineList* knowledge_buffer);

  // Draws the reply from a pool into `*current_reply` and learns from the
  // exchange. The files end as after these steps: the drawn pool is read;
  // the target pool is read, extended and saved; the knowledge base is read;
  // the new question row is added and saved; the answered row is moved to
  // the end and saved. Each file is saved once, the pool together with the
  // knowledge base, and a cut at any moment leaves the files as some of
  // those steps, from the first on, would. Throws FileError where the step
  // would fail; files saved before keep their change, and `*current_reply`
  // is set once the draw is made.
  void AnswerAndLearn(const LearningInput& input, std::string* current_reply);

  // The knowledge-base learning alone: a new question row unless the input
  // is already a question, then the phrase as an answer to the first row
  // whose question is the previous reply; saved once.
  void LearnIntoKnowledgeBase(const LearningInput& input);

 private:
  // False when the saves must follow each change as it is made.
  bool SavesCanWait(const LearningInput& input, const char* pool_to_save);
  // Saves the pool alone, when one is to be saved.
  void SavePool(const char* pool_to_save, RowFile* pool);
  // The knowledge-base learning with the pool's pending new row, if any:
  // `pool_to_save` names the pool `pool` was loaded from, with the row added.
  void Learn(const LearningInput& input, const char* pool_to_save, RowFile* pool);
  // The knowledge-base learning saving the file after each change and
  // reading it back.
  void LearnSavingEachChange(const LearningInput& input);

  Disk* disk_;
  Random* random_;
  LineList* knowledge_;
};

}  // namespace besedka

#endif  // BESEDKA_ENGINE_LEARNING_H_
