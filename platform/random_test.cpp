/*
 * Pins the generator's arithmetic with exact numbers, so a change to the multiplier, the increment
 * or the scaling shows as a different draw or seed.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

namespace besedka {
namespace {

TEST(RandomTest, DrawsFollowTheGeneratorArithmetic) {
  Random random(0);
  // seed 0 -> 1: high 32 bits of 1 * 100 are 0.
  EXPECT_EQ(random.Draw(100), 0);
  EXPECT_EQ(random.seed(), 1u);
  // seed 1 -> 134775814; 134775814 * 100 >> 32 = 3.
  EXPECT_EQ(random.Draw(100), 3);
  EXPECT_EQ(random.seed(), 134775814u);
}

TEST(RandomTest, PinnedDrawsFromKnownSeeds) {
  struct Case {
    uint32_t seed;
    int32_t n;
    int32_t expected;
  };
  // Worked out independently of the code.
  const Case cases[] = {
      {12345, 6, 2},            // seed' = 1655067934
      {43200000, 90, 33},       // noon: seed' = 1620567553
      {0xFFFFFFFFu, 300, 290},  // seed' = 4160191484
  };
  // Draws are cut, not rounded: the second case gives 1620567553 * 90 / 2^32 = 33.96, hence 33.
  for (const Case& c : cases) {
    Random random(c.seed);
    EXPECT_EQ(random.Draw(c.n), c.expected) << c.seed;
  }
}

TEST(RandomTest, DrawBelowZeroOrZeroIsZeroButStillAdvances) {
  Random random(7);
  EXPECT_EQ(random.Draw(0), 0);
  EXPECT_EQ(random.seed(), 7u * 134775813u + 1u);
  // Cast to unsigned, -5 would be 4294967291, so Draw has to return before it scales by n.
  EXPECT_EQ(random.Draw(-5), 0);
}

}  // namespace
}  // namespace besedka
