/*
 * Checks the date and time formats and reads appended blocks back. The round trips hold writer and
 * reader to each other, not to a fixed text of the rows.
 */
#include "conversation/log_block.h"

#include <gtest/gtest.h>

#include "testing/text.h"

namespace besedka {
namespace {

TEST(LogBlockTest, DateAndTimeInTheRussianFormats) {
  // The braces give year, month, day, hour, minute, second.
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

TEST(LogBlockTest, CountsTheBlocksThatExitsAppendToTheLog) {
  // The trailing empty row and rule imitate the start of a head, but the block's own empty row
  // follows where the "_" frame would have to stand.
  LineList log{"old text", "", std::string(80, '-')};
  AppendLogBlock({2026, 12, 15, 9, 5, 7}, 50, LineList{}, &log);
  // A transcript line that looks like a rule does not start a block.
  AppendLogBlock({2027, 1, 2, 23, 59, 0}, 51,
                 LineList{W("USER:     Привет!"), "", std::string(80, '-')}, &log);
  EXPECT_EQ(LogBlockTimes(log),
            (std::vector<std::string>{"15.12.2026 9:05:07", "02.01.2027 23:59:00"}));
  EXPECT_TRUE(LogBlockTimes(LineList{}).empty());
}

TEST(LogBlockTest, ReadsEachSessionsDateTimeAndCount) {
  LineList log;
  AppendLogBlock({2026, 12, 15, 9, 5, 7}, 50, LineList{W("USER:     Да")}, &log);
  AppendLogBlock({2027, 1, 2, 23, 59, 0}, 1234567, LineList{}, &log);
  // The empty transcript leaves the count row second from the end, before the "=" row, where the
  // edit below expects it.
  AppendLogBlock({2027, 1, 3, 8, 0, 0}, 7, LineList{}, &log);
  // A count line edited by hand counts for nothing.
  log.Set(log.Count() - 2, std::string(log[log.Count() - 2]) + "x");
  const std::vector<LoggedSession> sessions = LoggedSessions(log);
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[0].date, "15.12.2026");
  EXPECT_EQ(sessions[0].time, "9:05:07");
  EXPECT_EQ(sessions[0].learned, 50);
  EXPECT_EQ(sessions[1].date, "02.01.2027");
  EXPECT_EQ(sessions[1].learned, 1234567);
  // "7x" is not all digits, so the session is still listed but without a count.
  EXPECT_EQ(sessions[2].learned, -1);
}

}  // namespace
}  // namespace besedka
