// The farewell sequence: after a farewell phrase the window creeps up and to
// the left while it shrinks, and on its 80th tick the exit command ends the
// program.
#ifndef BESEDKA_CONVERSATION_FAREWELL_SEQUENCE_H_
#define BESEDKA_CONVERSATION_FAREWELL_SEQUENCE_H_

#include <cstdint>
#include <functional>

#include "conversation/error_report.h"
#include "conversation/movable_window.h"

namespace besedka {

inline constexpr int32_t kFarewellSteps = 80;

class FarewellSequence {
 public:
  enum class Outcome {
    kStepped,     // the window moved and shrank
    kExited,      // the exit command succeeded (and the window took a last step)
    kExitFailed,  // the exit command failed: the window did not move
  };

  // One tick of the farewell timer. `tag` is the window's tag, counting the
  // ticks; it is never reset. Adds 1 to it; from 80 on runs `exit_command`
  // (which throws FileError when it fails) and, when it succeeds, `stop_timer`.
  // Then moves the window's top edge up 2 pixels, its left edge left 3,
  // and takes 10 pixels from its width and 8 from its height, starting from
  // where the window is and what size it has: one change of the window.
  //
  // A failed exit skips the rest of the tick, so the timer runs on and every
  // later tick tries the exit again, without moving the window. The failure
  // goes to `sink` once, at the first failed tick of a run of failures.
  Outcome Tick(int32_t* tag, MovableWindow* window, ErrorSink* sink,
               const std::function<void()>& exit_command, const std::function<void()>& stop_timer);

 private:
  FailureLatch exit_failures_;
};

}  // namespace besedka

#endif  // BESEDKA_CONVERSATION_FAREWELL_SEQUENCE_H_
