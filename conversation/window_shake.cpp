/*
 * Draws a whole shake as a list of moves, then replays it by index. All draws end within Start, so
 * other use of the generator between steps cannot alter a running shake.
 */
#include "conversation/window_shake.h"

namespace besedka {
namespace {

// 1 + a draw below `n`, with the 8-bit wrap, until at least `min`.
uint8_t DrawAtLeast(Random* random, int32_t n, uint8_t min) {
  // Some draw must reach `min`, or the loop never ends. For the jolt count, draws 149 to 254 pass,
  // 106 of 300.
  uint8_t value;
  do {
    value = static_cast<uint8_t>(random->Draw(n) + 1);
  } while (value < min);
  return value;
}

void Apply(const WindowMove& move, MovableWindow* window) {
  if (move.edge == WindowMove::Edge::kTop) {
    window->SetTop(move.position);
  } else {
    window->SetLeft(move.position);
  }
}

}  // namespace

uint8_t DrawJoltCount(Random* random) { return DrawAtLeast(random, 300, 150); }

uint8_t DrawJoltPosition(Random* random) { return DrawAtLeast(random, 105, 95); }

std::vector<WindowMove> DrawShakeMoves(Random* random) {
  const uint8_t jolts = DrawJoltCount(random);
  std::vector<WindowMove> moves;
  moves.reserve(2 * size_t{jolts} + 2);
  for (int jolt = 0; jolt < jolts; ++jolt) {
    const uint8_t left = DrawJoltPosition(random);
    const uint8_t top = DrawJoltPosition(random);
    moves.push_back({WindowMove::Edge::kTop, top});
    moves.push_back({WindowMove::Edge::kLeft, left});
  }
  moves.push_back({WindowMove::Edge::kTop, kShakeRestTop});
  moves.push_back({WindowMove::Edge::kLeft, kShakeRestLeft});
  return moves;
}

void WindowShake::Start(Clock* clock, Random* random) {
  // Reseeding has to precede the draws: the same millisecond of the day then gives the same shake.
  random->Reseed(clock->MillisecondsSinceMidnightUtc());
  moves_ = DrawShakeMoves(random);
  next_ = 0;
}

void WindowShake::Step(MovableWindow* window) {
  // The list's length is even, so a pair is never split.
  for (int i = 0; i < 2 && running(); ++i) Apply(moves_[next_++], window);
}

}  // namespace besedka
