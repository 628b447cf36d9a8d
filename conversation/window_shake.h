// The window shake: the window jerks around a point near the top left corner
// of the screen and comes to rest there. Drawn whole at its start, then
// replayed a jolt at a time so that the window system can show each jolt.
#ifndef BESEDKA_CONVERSATION_WINDOW_SHAKE_H_
#define BESEDKA_CONVERSATION_WINDOW_SHAKE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "conversation/movable_window.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace besedka {

// Where every shake leaves the window.
inline constexpr int kShakeRestLeft = 103;
inline constexpr int kShakeRestTop = 98;

// One change of the window's position.
struct WindowMove {
  enum class Edge : uint8_t { kTop, kLeft };
  Edge edge;
  int position;  // screen pixels
  friend bool operator==(const WindowMove&, const WindowMove&) = default;
};

// The jolt count: 1 + a draw below 300, kept as an unsigned 8-bit value
// (301 wraps to 45), drawn again until it is at least 150: 150 to 255.
uint8_t DrawJoltCount(Random* random);
// One edge's position in a jolt: 1 + a draw below 105, as an unsigned 8-bit
// value, drawn again until it is at least 95: 95 to 105.
uint8_t DrawJoltPosition(Random* random);

// Every move of one shake, drawn from `random` as it stands: the jolt count,
// then for each jolt the left value and the top value, moved top first; then
// top 98 and left 103. So the moves come in pairs, top then left, and number
// twice the jolt count plus two.
std::vector<WindowMove> DrawShakeMoves(Random* random);

// A shake being replayed: one pair of moves (a jolt, or at the end the rest
// position) per Step.
class WindowShake {
 public:
  // Reseeds `random` from the time of day and draws a new shake; one that was
  // still running is dropped, since the new one ends at the same rest.
  void Start(Clock* clock, Random* random);
  // Applies the next pair of moves to `window`, top then left, leaving its
  // size alone. Nothing when no shake is running.
  void Step(MovableWindow* window);
  // True from Start until the Step that brings the window to rest.
  bool running() const { return next_ < moves_.size(); }

 private:
  std::vector<WindowMove> moves_;
  size_t next_ = 0;
};

}  // namespace besedka

#endif  // BESEDKA_CONVERSATION_WINDOW_SHAKE_H_
