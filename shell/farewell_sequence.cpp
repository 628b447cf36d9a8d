#include "shell/farewell_sequence.h"

#include <limits>

namespace besedka {

FarewellSequence::Outcome FarewellSequence::Tick(int32_t* tag, MovableWindow* window,
                                                 ErrorSink* sink,
                                                 const std::function<void()>& exit_command,
                                                 const std::function<void()>& stop_timer) {
  // A stuck exit retries for as long as the program runs; the tag must not wrap.
  if (*tag < std::numeric_limits<int32_t>::max()) ++*tag;
  Outcome outcome = Outcome::kStepped;
  if (*tag >= kFarewellSteps) {
    if (!exit_failures_.Run(sink, exit_command)) return Outcome::kExitFailed;
    stop_timer();
    outcome = Outcome::kExited;
  }
  window->SetTop(window->Top() - 2);
  window->SetLeft(window->Left() - 3);
  window->SetWidth(window->Width() - 10);
  window->SetHeight(window->Height() - 8);
  return outcome;
}

}  // namespace besedka
