// The growth chart of stats --growth.
#include "cli/data/growth.h"

#include <gtest/gtest.h>

#include "cli/data/data_care_fixture.h"
#include "testing/child_process.h"

namespace besedka {
namespace {

TEST(GrowthChartTest, OneColumnPerDayTheDaysLastCount) {
  // The count of 8 replaces the 0 of the same morning. The day without a count gets no column, not
  // even a blank one, and is missing from the three sessions of the caption.
  const std::vector<LoggedSession> sessions = {
      {"01.12.2026", "9:00:00", 0},
      {"01.12.2026", "18:00:00", 8},
      {"02.12.2026", "9:00:00", -1},  // no count: left out
      {"03.12.2026", "9:00:00", 16},
  };
  EXPECT_EQ(GrowthChart(sessions, 2),
            "16 ┤ █\n"
            "   │██\n"
            " 0 └──\n"
            "    01.12.2026  03.12.2026\n"
            "Learned phrases at the end of each day (3 logged sessions), one column per day\n");
}

TEST(GrowthChartTest, SessionsOfOneDayAndSharedColumns) {
  std::vector<LoggedSession> sessions;
  for (int i = 1; i <= 6; ++i) sessions.push_back({"05.01.2027", "10:00:00", i * 10});
  // All sessions share one date, so each is a column before the six are merged into three. With
  // one line of eight eighths, 20 of 60 rounds to 3 eighths and 40 of 60 to 5.
  const std::vector<std::string> lines = LinesOf(GrowthChart(sessions, 1, 3));
  ASSERT_EQ(lines.size(), 4u);
  // Sessions 2, 4 and 6 give the columns: 20, 40 and 60 of 60.
  EXPECT_EQ(lines[0], "60 ┤▃▅█");
  EXPECT_EQ(lines[1], " 0 └───");
  EXPECT_EQ(lines[2], "    05.01.2027");
  EXPECT_EQ(lines[3],
            "Learned phrases at the end of each session (6 logged sessions), one column per few "
            "sessions");
  EXPECT_EQ(GrowthChart({{"05.01.2027", "10:00:00", -1}}),
            "The log holds no session with a count of learned phrases: nothing to draw\n");
}

TEST_F(DataCareTest, StatsGrowthDrawsTheLog) {
  LineList log;
  AppendLogBlock({2026, 12, 1, 9, 0, 0}, 100, LineList{}, &log);
  AppendLogBlock({2026, 12, 2, 9, 0, 0}, 200, LineList{}, &log);
  std::vector<std::string> rows;
  // The log is built in Windows-1251, while Put is given UTF-8 text.
  for (std::string_view row : log) rows.push_back(Cp1251ToUtf8(row));
  Put("Base/Words.Dat", {"header"});
  Put("Base/Log.Tavrin", rows);
  const Result run = Data({"stats", "--growth"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, GrowthChart(LoggedSessions(log)));
  // Equal output alone would also hold if both sides gave the note that there is nothing to draw;
  // the axis label shows that the counts were read.
  EXPECT_NE(run.out.find("200 ┤"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace besedka
