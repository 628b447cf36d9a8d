#include "engine/reply_engine.h"

namespace besedka {

ReplyEngine::ReplyEngine(Disk* disk, Clock* clock, Random* random)
    : disk_(disk), clock_(clock), random_(random) {}

std::string ReplyEngine::Answer(const std::string& input_text, const std::string&,
                                const LineList&, TurnState* state) {
  random_->Reseed(clock_->MillisecondsSinceMidnightUtc());
  (void)disk_;
  state->current_input = input_text;
  return input_text;
}

bool ReplyEngine::IsFarewell(const std::string&) { return false; }

static_assert(sizeof(Disk*) > 0);

}  // namespace besedka
