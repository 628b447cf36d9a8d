// One reply turn up to its output: the tests, the reply sources and the
// learning, in their fixed order. The output step (view, transcript, exchange
// file, state update, farewell) is the conversation's.
#ifndef BESEDKA_ENGINE_REPLY_ENGINE_H_
#define BESEDKA_ENGINE_REPLY_ENGINE_H_

#include <cstdint>
#include <string>

#include "formats/line_list.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "store/disk.h"

namespace besedka {

// The turn state: lives for the whole run, never saved. Windows-1251.
struct TurnState {
  std::string current_input;         // upper-cased at each turn
  std::string current_reply;         // also replaced by idle remarks
  std::string previous_reply_raw;    // the last turn's reply
  std::string previous_reply_upper;  // a second, independent copy, upper-cased at the next turn
  int32_t idle_counter = 0;
};

class ReplyEngine {
 public:
  // The three must outlive the engine.
  ReplyEngine(Disk* disk, Clock* clock, Random* random);

  // Runs a turn from the reseed up to its output step with the turn's input
  // text (Windows-1251; may hold CR LF in the Cpu\Cpu mode), the comparison
  // line of the dialogue view and the self-dialogue buffer, whose rows 1 on
  // are the abuse test's keys (the built-in abuse list until the Cpu\Cpu
  // mode puts the exchange text there).
  // Returns the formatted phrase; `state->current_reply` then holds the reply
  // and `state->current_input` the upper-cased input. Throws FileError at the
  // failing step; what the steps before changed (files, state) stays.
  //
  // The turn takes the data folder's lock (DataLock) itself and holds it
  // from its first file step to its last, so every caller, with or without
  // a conversation around it, runs its turns whole against a second program
  // on the same folder. Callers take no lock of their own for a turn.
  //
  // An empty input (an empty exchange file) is no phrase: Answer returns ""
  // at once, with no draw, no file touched and `*state` unchanged, and the
  // caller skips the rest of the turn (no output, no state copies, no
  // farewell test). Any other input gives a formatted phrase that is never
  // empty; one of nothing but line breaks (an empty reply echoed back) is
  // answered from the statement pool and teaches nothing.
  //
  // Phrases are stored (pools, questions, answers) in their one-line form:
  // line breaks at the end dropped, each other one a space. Which pool is
  // drawn, whether a pool holds the phrase and whether it is a known question
  // are decided on the phrase and input as they are, line breaks included: an
  // echo "Что?" CR LF is formatted "Что?" CR LF ".", drawn from the statement
  // pool, never held by a pool, never known, and stored as "Что?". Phrases holding
  // "^" or ";" are stored as they are; the lookup passes over the rows they
  // leave without a usable answer.
  std::string Answer(const std::string& input_text, const std::string& comparison_line,
                     const LineList& self_dialogue_buffer, TurnState* state);

  // True when the current input equals a row of the farewell list.
  static bool IsFarewell(const std::string& current_input);

  // The hidden scratch buffers, asked for by what they are to hold. There
  // are two, RichEdit2 (the knowledge buffer) and RichEdit3 (the pool
  // buffer); every user loads its file into one before reading and relies
  // on nothing another left there, so roles share a buffer and a
  // million-row knowledge base is never held twice. The pools themselves
  // are never loaded whole into either (Disk::LoadRowFile).
  //
  // The knowledge base, at start and in a turn: the knowledge buffer.
  LineList& knowledge_buffer() { return knowledge_buffer_; }
  // The remark file of an idle tick: the knowledge buffer.
  LineList& remark_buffer() { return knowledge_buffer_; }
  // The conversation log while the exit appends to it: the knowledge buffer.
  LineList& log_buffer() { return knowledge_buffer_; }
  // The knowledge base the exit counts while the log is in the knowledge
  // buffer: the pool buffer.
  LineList& exit_count_buffer() { return pool_buffer_; }

 private:
  Disk* disk_;
  Clock* clock_;
  Random* random_;
  LineList knowledge_buffer_;
  LineList pool_buffer_;
};

}  // namespace besedka

#endif  // BESEDKA_ENGINE_REPLY_ENGINE_H_
