#include "conversation/window_shake.h"

#include <gtest/gtest.h>

#include <set>

#include "testing/fake_clock.h"
#include "testing/fake_movable_window.h"

namespace besedka {
namespace {

// The first seed whose first draw below `n` is `draw`.
uint32_t SeedWhoseFirstDrawIs(int32_t n, int32_t draw) {
  for (uint32_t seed = 0;; ++seed) {
    Random random(seed);
    if (random.Draw(n) == draw) return seed;
  }
}

TEST(WindowShakeTest, JoltCountKeepsEightBitsAndRefusesWhatFallsBelow150) {
  const struct {
    int32_t first_draw;
    int expected;  // -1: refused, the count is that of the draws after it
  } cases[] = {
      {149, 150},  // 150, the smallest
      {254, 255},  // 255, the largest
      {148, -1},   // 149
      {255, -1},   // 256 wraps to 0
      {299, -1},   // 300 wraps to 44
      {0, -1},     // 1
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.first_draw);
    const uint32_t seed = SeedWhoseFirstDrawIs(300, test.first_draw);
    Random random(seed);
    const uint8_t count = DrawJoltCount(&random);
    if (test.expected >= 0) {
      EXPECT_EQ(count, test.expected);
    } else {
      Random after_refusal(seed);
      after_refusal.Draw(300);
      EXPECT_EQ(count, DrawJoltCount(&after_refusal));
    }
  }
}

TEST(WindowShakeTest, CountsAndPositionsCoverTheirRangesAndNothingElse) {
  std::set<int> counts;
  std::set<int> positions;
  for (uint32_t seed = 0; seed < 20000; ++seed) {
    Random random(seed * 7919u);
    counts.insert(DrawJoltCount(&random));
    positions.insert(DrawJoltPosition(&random));
  }
  EXPECT_EQ(counts.size(), 106u);
  EXPECT_EQ(*counts.begin(), 150);
  EXPECT_EQ(*counts.rbegin(), 255);
  EXPECT_EQ(positions.size(), 11u);
  EXPECT_EQ(*positions.begin(), 95);
  EXPECT_EQ(*positions.rbegin(), 105);
}

TEST(WindowShakeTest, MovesComeInPairsTopThenLeftAndEndAtRest) {
  int checked_order = 0;
  for (uint32_t seed : {0u, 1u, 4242u, 86399999u, 123456789u}) {
    SCOPED_TRACE(seed);
    Random random(seed);
    const std::vector<WindowMove> moves = DrawShakeMoves(&random);

    Random expected(seed);
    const uint8_t jolts = DrawJoltCount(&expected);
    ASSERT_EQ(moves.size(), 2 * size_t{jolts} + 2);
    // Left is drawn first, but the top edge moves first.
    const int left = DrawJoltPosition(&expected);
    const int top = DrawJoltPosition(&expected);
    EXPECT_EQ(moves[0], (WindowMove{WindowMove::Edge::kTop, top}));
    EXPECT_EQ(moves[1], (WindowMove{WindowMove::Edge::kLeft, left}));
    if (left != top) ++checked_order;

    for (size_t i = 0; i + 2 < moves.size(); ++i) {
      EXPECT_EQ(moves[i].edge, i % 2 == 0 ? WindowMove::Edge::kTop : WindowMove::Edge::kLeft);
      EXPECT_GE(moves[i].position, 95);
      EXPECT_LE(moves[i].position, 105);
    }
    EXPECT_EQ(moves[moves.size() - 2], (WindowMove{WindowMove::Edge::kTop, 98}));
    EXPECT_EQ(moves.back(), (WindowMove{WindowMove::Edge::kLeft, 103}));
  }
  EXPECT_GT(checked_order, 0);
}

// Steps a started shake to its end; returns the number of steps.
int Replay(WindowShake* shake, FakeMovableWindow* window) {
  int steps = 0;
  while (shake->running()) {
    const size_t before = window->changes.size();
    shake->Step(window);
    ++steps;
    EXPECT_EQ(window->changes.size(), before + 2);
  }
  return steps;
}

TEST(WindowShakeTest, ReplayReseedsFromTheClockAndLeavesTheWindowAtRest) {
  FakeClock clock;
  clock.Set(45'296'789);
  Random random(99);  // whatever it held before, the shake reseeds
  FakeMovableWindow window(640, 480, 595, 385);
  WindowShake shake;
  shake.Start(&clock, &random);
  const int steps = Replay(&shake, &window);

  Random from_clock(45'296'789);
  const std::vector<WindowMove> moves = DrawShakeMoves(&from_clock);
  EXPECT_EQ(steps, static_cast<int>(moves.size() / 2));
  ASSERT_EQ(window.changes.size(), moves.size());
  for (size_t i = 0; i < moves.size(); ++i) {
    const char edge = moves[i].edge == WindowMove::Edge::kTop ? 'T' : 'L';
    EXPECT_EQ(window.changes[i], (FakeMovableWindow::Change{edge, moves[i].position}));
  }
  EXPECT_EQ(window.Left(), 103);
  EXPECT_EQ(window.Top(), 98);
  EXPECT_EQ(window.Width(), 595);
  EXPECT_EQ(window.Height(), 385);
  shake.Step(&window);  // a step after the end changes nothing
  EXPECT_EQ(window.changes.size(), moves.size());
}

// Wherever the window was, after every jolt of a whole shake both its edges
// lie in the band, over shakes started at many times of day.
TEST(WindowShakeTest, EveryPositionOfAWholeShakeLiesInTheBand) {
  std::set<int> lefts, tops;
  for (uint32_t ms = 0; ms < 86'400'000; ms += 43'201) {
    FakeClock clock;
    clock.Set(ms);
    Random random;
    FakeMovableWindow window(640, 480, 595, 385);
    WindowShake shake;
    shake.Start(&clock, &random);
    while (shake.running()) {
      shake.Step(&window);
      ASSERT_GE(window.Left(), 95) << ms;
      ASSERT_LE(window.Left(), 105) << ms;
      ASSERT_GE(window.Top(), 95) << ms;
      ASSERT_LE(window.Top(), 105) << ms;
      lefts.insert(window.Left());
      tops.insert(window.Top());
    }
  }
  // The band is reached at both ends, not merely kept to.
  EXPECT_EQ(lefts.size(), 11u);
  EXPECT_EQ(tops.size(), 11u);
}

TEST(WindowShakeTest, StartingAgainMidwayRunsAWholeNewShake) {
  FakeClock clock;
  Random random;
  FakeMovableWindow window(0, 0, 100, 100);
  WindowShake shake;
  shake.Start(&clock, &random);
  for (int i = 0; i < 20; ++i) shake.Step(&window);
  clock.Advance(1);
  shake.Start(&clock, &random);
  window.changes.clear();
  const int steps = Replay(&shake, &window);

  Random from_clock(1);
  EXPECT_EQ(steps, DrawJoltCount(&from_clock) + 1);
  EXPECT_EQ(window.Left(), 103);
  EXPECT_EQ(window.Top(), 98);
}

}  // namespace
}  // namespace besedka
