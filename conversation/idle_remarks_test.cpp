/*
 * Checks the drawn threshold by itself on fake clocks, then the remarks it times in a whole
 * conversation. Expected thresholds are worked out from the seeds, so no drawn number is written
 * down here. In the conversation tests the clock moves on 1000 ms before each tick, because the
 * time of day seeds that tick's draw.
 */
#include "conversation/idle_remarks.h"

#include <gtest/gtest.h>

#include <set>

#include "conversation/error_report.h"
#include "platform/file_error.h"
#include "testing/conversation_fixture.h"
#include "testing/fake_clock.h"
#include "testing/recording_error_sink.h"

namespace besedka {
namespace {

// The threshold a seed gives: a draw below 90, plus 1.
int32_t ThresholdOfSeed(uint32_t seed) {
  // A new generator for each seed must give the same first draw as Reseed does on a used one; the
  // expected values rest on that.
  Random random(seed);
  return random.Draw(90) + 1;
}

TEST(DrawIdleThresholdTest, EachAttemptReseedsFromTheClockAsItHasMovedOn) {
  int total_waits = 0;
  // Among the starts are midnight, noon (43200000 ms) and the last 10 ms of the day.
  for (uint32_t start : {0u, 1234u, 43200000u, 86399990u, 5000u, 77777u}) {
    SCOPED_TRACE(start);
    FakeClock clock;
    clock.Set(start);
    Random random;
    int waits = 0;
    const int32_t threshold = DrawIdleThreshold(&clock, &random, [&] {
      // One millisecond for each wait makes the number of waits equal the number of draws that
      // failed.
      clock.Advance(1);
      ++waits;
    });
    // The first millisecond from `start` whose draw is 60 or more decides.
    uint32_t ms = start;
    while (ThresholdOfSeed(ms) < 60) ++ms;
    EXPECT_EQ(threshold, ThresholdOfSeed(ms));
    EXPECT_EQ(static_cast<uint32_t>(waits), ms - start);
    total_waits += waits;
  }
  EXPECT_GT(total_waits, 0);  // the table includes draws below 60
}

TEST(DrawIdleThresholdTest, StuckClockEndsAtTheEarliestThreshold) {
  // A seed whose draw is too low, so that the first attempt already has to wait.
  uint32_t low = 0;
  while (ThresholdOfSeed(low) >= 60) ++low;
  FakeClock clock;
  clock.Set(low);
  Random random;
  int waits = 0;
  // This waiter counts but leaves the clock alone, so only the bound on waits can end the call.
  EXPECT_EQ(DrawIdleThreshold(&clock, &random, [&] { ++waits; }), kMinIdleThreshold);
  EXPECT_LE(waits, 100);
}

TEST(DrawIdleThresholdTest, ClockThatKeepsComingBackToLowDrawsEndsAfterAHundredWaits) {
  // Each wait moves the clock between two milliseconds whose draws are both
  // below 60: every attempt fails, and only the bound on all waits ends it.
  uint32_t low[2] = {0, 0};
  while (ThresholdOfSeed(low[0]) >= 60) ++low[0];
  // Starting 1000 higher keeps the two seeds different; equal ones would make this a stuck clock
  // again.
  low[1] = low[0] + 1000;
  while (ThresholdOfSeed(low[1]) >= 60) ++low[1];
  FakeClock clock;
  clock.Set(low[0]);
  Random random;
  int waits = 0;
  // The counter is raised before it picks, so the first wait goes to low[1], the second back to
  // low[0], and so on.
  EXPECT_EQ(DrawIdleThreshold(&clock, &random, [&] { clock.Set(low[++waits % 2]); }),
            kMinIdleThreshold);
  EXPECT_LE(waits, 100);
}

class IdleRemarkTest : public ::testing::Test, public ConversationFixture {
 protected:
  Conversation& c = conversation;
};

TEST_F(IdleRemarkTest, ComesAfter60To90SilentTicks) {
  // The step gives 20 starts spread over the day, each with its own conversation so that no count
  // or line carries over.
  for (uint32_t start = 0; start < 86'400'000; start += 4'321'987) {
    SCOPED_TRACE(start);
    ConversationFixture f;
    f.clock.Set(start);
    for (int remark = 0; remark < 3; ++remark) {
      const int ticks = f.TicksUntilRemark();
      EXPECT_GE(ticks, 60);
      EXPECT_LE(ticks, 90);
    }
    EXPECT_EQ(f.conversation.view().Count(), 3u);
  }
}

TEST_F(IdleRemarkTest, ComesAtTheFirstTickWhoseCountReachesItsThreshold) {
  int remarks = 0;
  for (int tick = 1; remarks < 5; ++tick) {
    clock.Advance(1000);
    // The threshold this tick will draw, from a copy of the clock.
    FakeClock probe = clock;
    Random unused;
    // The waits move the probe alone, so the tick below still starts from the same millisecond.
    const int32_t threshold = DrawIdleThreshold(&probe, &unused, [&] { probe.Advance(1); });
    // The tick counts itself before it compares: with 59 counted, a threshold of 60 makes this one
    // speak. This is read before IdleTick, since a remark sets the count back to 0.
    const bool due = c.state().idle_counter + 1 >= threshold;
    ASSERT_EQ(c.IdleTick(), due) << "tick " << tick;
    if (due) ++remarks;
  }
}

TEST_F(IdleRemarkTest, RemarkIsShownInTheGeneralColourAndNeverTranscribed) {
  c.Send(W("привет!"));
  ASSERT_NE(TicksUntilRemark(), 0);
  // The phrase, its reply and the remark; the transcript holds just the first two.
  ASSERT_EQ(c.view().Count(), 3u);
  EXPECT_EQ(c.view().Line(2).text, W("Вы здесь?"));
  EXPECT_EQ(c.view().Line(2).colour, 0x111111u);
  EXPECT_EQ(c.transcript().Count(), 2u);
  EXPECT_EQ(c.state().current_reply, W("Вы здесь?"));
  // The next phrase is still learned against the turn's reply.
  EXPECT_EQ(c.state().previous_reply_raw, W("Здравствуйте!"));
  EXPECT_EQ(c.state().idle_counter, 0);
}

TEST_F(IdleRemarkTest, TurnRestartsTheCount) {
  // 59 is the longest silence that is certain, one below the lowest threshold. Without a restart
  // the remark could come at the very next tick.
  for (int tick = 1; tick <= 59; ++tick) ASSERT_FALSE(Tick());
  c.Send(W("привет!"));
  EXPECT_GE(TicksUntilRemark(), 60);
}

TEST_F(IdleRemarkTest, EveryLineOfTheFileCanBeChosen) {
  disk.Put("Base\\Pause.Dat", Rows({"Первая.", "Вторая.", "Третья."}));
  std::set<std::string> said;
  // If the three lines are drawn evenly, the chance that 30 remarks miss one of them is about 3 *
  // (2/3)^30, under 1 in 50,000.
  for (int remark = 0; remark < 30; ++remark) {
    ASSERT_NE(TicksUntilRemark(), 0);
    said.insert(c.state().current_reply);
  }
  EXPECT_EQ(said, (std::set<std::string>{W("Первая."), W("Вторая."), W("Третья.")}));

  // A file without lines is no failure: the remark still comes, as an empty line.
  disk.Put("Base\\Pause.Dat", LineList());
  ASSERT_NE(TicksUntilRemark(), 0);
  EXPECT_EQ(c.view().Line(c.view().Count() - 1).text, "");
  EXPECT_EQ(c.state().current_reply, "");
}

TEST_F(IdleRemarkTest, MissingFileKeepsTheCountAndIsReportedOnce) {
  disk.Remove("Base\\Pause.Dat");
  RecordingErrorSink sink;
  FailureLatch latch;
  int failed_at = 0;
  for (int tick = 1; tick <= 100 && failed_at == 0; ++tick) {
    clock.Advance(1000);
    if (!latch.Run(&sink, [&] { c.IdleTick(); })) failed_at = tick;
  }
  ASSERT_GE(failed_at, 60);
  // The failed tick stays counted, unlike one that speaks.
  EXPECT_EQ(c.state().idle_counter, failed_at);
  // Once over the threshold every tick tries again, silently.
  int failures = 1;
  // The count is at least 60 here, so 40 more ticks carry it past 90, where a tick is due whatever
  // it draws.
  for (int tick = 0; tick < 40; ++tick) {
    clock.Advance(1000);
    if (!latch.Run(&sink, [&] { c.IdleTick(); })) ++failures;
  }
  EXPECT_GE(failures, 2);
  EXPECT_EQ(sink.messages, std::vector<std::string>{"Cannot open file Base\\Pause.Dat"});
  EXPECT_EQ(c.view().Count(), 0u);

  disk.Put("Base\\Pause.Dat", Rows({"Вы здесь?"}));
  EXPECT_TRUE(latch.Run(&sink, [&] { ASSERT_NE(TicksUntilRemark(31), 0); }));
  EXPECT_EQ(c.view().Count(), 1u);
}

}  // namespace
}  // namespace besedka
