#include "conversation/farewell_sequence.h"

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
  // The four changes of a step, each from the value the one before left,
  // reach the window system as one: four requests in a row race with the
  // window manager's answers, which carry older positions, and the window
  // would jump back.
  const int top = window->Top() - 2;
  const int left = window->Left() - 3;
  const int width = window->Width() - 10;
  const int height = window->Height() - 8;
  window->SetBounds(left, top, width, height);
  return outcome;
}

}  // namespace besedka
