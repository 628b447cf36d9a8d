#include "conversation/log_block.h"

#include <gtest/gtest.h>

namespace besedka {
namespace {

TEST(LogBlockTest, DateAndTimeInTheRussianFormats) {
  const struct {
    LocalDateTime when;
    const char* date;
    const char* time;
  } cases[] = {
      {{2026, 1, 5, 9, 5, 7}, "05.01.2026", "9:05:07"},
      {{2026, 12, 31, 23, 59, 59}, "31.12.2026", "23:59:59"},
      {{2027, 2, 28, 0, 0, 0}, "28.02.2027", "0:00:00"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(ShortDate(test.when), test.date);
    EXPECT_EQ(LongTime(test.when), test.time);
  }
}

}  // namespace
}  // namespace besedka
