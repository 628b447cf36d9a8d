/*
 * Ticks the farewell sequence against a fake window whose list of changes also takes a mark from
 * the exit command and one from the timer stop, so that a single list shows the order of all of
 * them. The fixture keeps the tag, the window and the sequence with its latch from tick to tick.
 * Each test begins with 79 ticks that do not reach the exit.
 */
#include "conversation/farewell_sequence.h"

#include <gtest/gtest.h>

#include "platform/file_error.h"
#include "testing/fake_movable_window.h"
#include "testing/recording_error_sink.h"

namespace besedka {
namespace {

using Change = FakeMovableWindow::Change;

// A window whose exit command and timer stop are recorded among its changes,
// so that their order shows.
class FarewellTest : public ::testing::Test {
 protected:
  FarewellSequence::Outcome Tick() {
    return farewell.Tick(
        &tag, &window, &sink,
        [this] {
          // Counted before the throw, so failed tries count too, while the 'X' is left only by an
          // exit that succeeds.
          ++exits_tried;
          if (exit_fails) throw FileError::CannotOpen("Base\\Log.Tavrin");
          window.changes.push_back({'X', 0});
        },
        [this] {
          window.changes.push_back({'S', 0});
        });
  }

  // The four changes of one step from the geometry before it.
  static std::vector<Change> Step(int left, int top, int width, int height) {
    // The order is that in which the fake lists the parts of one SetBounds call.
    return {{'T', top - 2}, {'L', left - 3}, {'W', width - 10}, {'H', height - 8}};
  }

  FakeMovableWindow window{500, 300, 1000, 900};
  RecordingErrorSink sink;
  FarewellSequence farewell;
  int32_t tag = 0;
  int exits_tried = 0;
  bool exit_fails = false;
};

TEST_F(FarewellTest, SeventyNineStepsThenExitOnTheEightiethAndALastStep) {
  for (int tick = 1; tick < 80; ++tick) {
    const int left = window.Left(), top = window.Top();
    const int width = window.Width(), height = window.Height();
    // Cleared so that the comparison sees this tick's changes alone.
    window.changes.clear();
    ASSERT_EQ(Tick(), FarewellSequence::Outcome::kStepped) << tick;
    ASSERT_EQ(window.changes, Step(left, top, width, height)) << tick;
  }
  EXPECT_EQ(exits_tried, 0);
  EXPECT_EQ(tag, 79);

  window.changes.clear();
  EXPECT_EQ(Tick(), FarewellSequence::Outcome::kExited);
  std::vector<Change> expected{{'X', 0}, {'S', 0}};
  // 79 steps are done by now: 79 * 3 = 237 to the left, 79 * 2 = 158 up, 790 off the width and 632
  // off the height. The last step starts from there.
  for (const Change& change : Step(500 - 237, 300 - 158, 1000 - 790, 900 - 632)) {
    expected.push_back(change);
  }
  EXPECT_EQ(window.changes, expected);
  EXPECT_EQ(window.Left(), 500 - 240);
  EXPECT_EQ(window.Top(), 300 - 160);
  EXPECT_EQ(window.Width(), 200);
  EXPECT_EQ(window.Height(), 260);
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(FarewellTest, EachStepShrinksFromTheSizeTheWindowSystemAllowed) {
  // 595 - 790 and 385 - 632 are both negative, so the fake's minimum has to hold the size, while
  // the position runs on freely to 103 - 237 = -134.
  window = FakeMovableWindow(103, 98, 595, 385);
  for (int tick = 1; tick < 80; ++tick) Tick();
  EXPECT_EQ(window.Width(), FakeMovableWindow::kMin);
  EXPECT_EQ(window.Height(), FakeMovableWindow::kMin);
  EXPECT_EQ(window.Left(), 103 - 237);
  EXPECT_EQ(window.Top(), 98 - 158);
}

TEST_F(FarewellTest, FailedExitIsRetriedAtEveryTickWithoutMovingAndReportedOnce) {
  for (int tick = 1; tick < 80; ++tick) Tick();
  exit_fails = true;
  // An equal list of changes later shows that the failed ticks asked nothing of the window.
  const FakeMovableWindow before = window;
  for (int tick = 80; tick <= 84; ++tick) {
    EXPECT_EQ(Tick(), FarewellSequence::Outcome::kExitFailed) << tick;
  }
  EXPECT_EQ(exits_tried, 5);
  EXPECT_EQ(window.changes, before.changes);
  EXPECT_EQ(sink.messages, std::vector<std::string>{"Cannot open file Base\\Log.Tavrin"});

  exit_fails = false;
  window.changes.clear();
  EXPECT_EQ(Tick(), FarewellSequence::Outcome::kExited);
  // Failed ticks are counted as well: 79 steps, 5 failures and this exit.
  EXPECT_EQ(tag, 85);
  ASSERT_GE(window.changes.size(), 3u);
  EXPECT_EQ(window.changes[0], (Change{'X', 0}));
  EXPECT_EQ(window.changes[1], (Change{'S', 0}));
  EXPECT_EQ(window.changes[2], (Change{'T', before.Top() - 2}));
}

}  // namespace
}  // namespace besedka
