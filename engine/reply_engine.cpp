#include "engine/reply_engine.h"

#include <cstdint>
#include <optional>

#include "engine/canned_replies.h"
#include "engine/data_files.h"
#include "engine/knowledge_base.h"
#include "engine/learning.h"
#include "engine/random_row.h"
#include "engine/text.h"

namespace besedka {

ReplyEngine::ReplyEngine(Disk* disk, Clock* clock, Random* random)
    : disk_(disk), clock_(clock), random_(random) {}

std::string ReplyEngine::Answer(const std::string& input_text, const std::string& comparison_line,
                                const LineList& self_dialogue_buffer, TurnState* state) {
  // An empty exchange file gives no phrase to answer: the turn does nothing.
  if (input_text.empty()) return std::string();
  // The turn's reads and writes of the data files, undisturbed by a second
  // program on the same folder: the one lock of the turn.
  DataLock lock(disk_);

  random_->Reseed(clock_->MillisecondsSinceMidnightUtc());
  state->current_input = input_text;
  UpperCase(&state->current_input);
  if (!state->previous_reply_upper.empty()) UpperCase(&state->previous_reply_upper);
  const std::string formatted = FormattedPhrase(input_text);

  if (IsRepeat(formatted, comparison_line)) {
    state->current_reply = PickReply(disk_, kRepeatRepliesFile, &knowledge_buffer_, random_);
    return formatted;
  }
  if (IsAbuse(self_dialogue_buffer, state->current_input)) {
    state->current_reply = PickReply(disk_, kAbuseRepliesFile, &knowledge_buffer_, random_);
    return formatted;
  }
  const bool topic = HasTopic(state->current_input);

  // A long phrase gets the long-phrase reply four times in six.
  const int32_t draw = random_->Draw(6) + 1;
  if (draw != 2 && draw != 6 && IsLongPhrase(formatted)) {
    state->current_reply = PickReply(disk_, kLongPhraseRepliesFile, &knowledge_buffer_, random_);
    return formatted;
  }

  disk_->Load(kKnowledgeBaseFile, &knowledge_buffer_);
  if (std::optional<std::string> answer =
          LookUp(knowledge_buffer_, state->current_input, random_)) {
    state->current_reply = std::move(*answer);
    return formatted;
  }
  // A personal topic the knowledge base cannot answer: say the last thing
  // again and learn nothing.
  if (topic) return formatted;

  // The self-dialogue echo ends with its line break and ".": the pools and
  // the known test see it so, and it is stored on one line.
  LearningInput learning;
  learning.stored_phrase = StoredPhrase(input_text);
  if (learning.stored_phrase.empty()) {
    // Only line breaks (an empty reply echoed back): answered from the
    // statement pool, teaching nothing, so that a self-dialogue never stalls
    // and "." never becomes a question found in every phrase.
    state->current_reply = RandomRow(disk_->LoadRowFile(kStatementPoolFile).get(), random_);
    return formatted;
  }
  learning.phrase = formatted;
  learning.current_input = state->current_input;
  learning.previous_reply_raw = state->previous_reply_raw;
  learning.previous_reply_upper = state->previous_reply_upper;
  Learning(disk_, random_, &knowledge_buffer_).AnswerAndLearn(learning, &state->current_reply);
  return formatted;
}

bool ReplyEngine::IsFarewell(const std::string& current_input) {
  return IsFarewellPhrase(current_input);
}

}  // namespace besedka
