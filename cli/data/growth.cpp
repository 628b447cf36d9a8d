/*
 * Draws the chart in steps, each working on the result of the one before. Sessions with a count
 * become columns, one per day or per session, and neighbouring columns are merged when there are
 * too many. The highest count then sets the scale, and the lines are written from the top down,
 * followed by the axis, the dates and the caption. The sessions must come in order of time,
 * because days are told apart by comparing neighbours.
 */
#include "cli/data/growth.h"

#include <algorithm>
#include <cstdio>

#include "options/messages.h"

namespace besedka {
namespace {

// Eighths of a cell, empty to full.
constexpr const char* kBlocks[] = {" ",      "\u2581", "\u2582", "\u2583", "\u2584",
                                   "\u2585", "\u2586", "\u2587", "\u2588"};

// A stretch of the log and the count at its end; the two dates differ only after columns of
// different days are merged.
struct Column {
  std::string first_date;
  std::string last_date;
  int64_t learned = 0;
};

std::string Number(int64_t n, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*lld", width, static_cast<long long>(n));
  return text;
}

}  // namespace

std::string GrowthChart(const std::vector<LoggedSession>& sessions, int height,
                        size_t max_columns) {
  std::vector<LoggedSession> counted;
  for (const LoggedSession& session : sessions) {
    // A negative count means there was none; zero is a real count and stays.
    if (session.learned >= 0) counted.push_back(session);
  }
  if (counted.empty()) {
    return std::string(
               Tr("The log holds no session with a count of learned phrases: nothing to draw")) +
           "\n";
  }
  const bool by_day = counted.front().date != counted.back().date;
  std::vector<Column> columns;
  for (const LoggedSession& session : counted) {
    if (by_day && !columns.empty() && columns.back().last_date == session.date) {
      columns.back().learned = session.learned;
    } else {
      columns.push_back({session.date, session.date, session.learned});
    }
  }
  const bool shared = columns.size() > max_columns;
  if (shared) {
    std::vector<Column> merged(max_columns);
    for (size_t j = 0; j < max_columns; ++j) {
      // Integer division spreads the columns evenly: 7 into 3 gives 0-1, 2-3 and 4-6. There are
      // more columns than max_columns here, so no group is empty and to - 1 is a valid index.
      const size_t from = j * columns.size() / max_columns;
      const size_t to = (j + 1) * columns.size() / max_columns;
      merged[j] = {columns[from].first_date, columns[to - 1].last_date, columns[to - 1].learned};
    }
    columns = std::move(merged);
  }
  // Starting at 1 keeps the division below from dividing by zero when every count is 0.
  int64_t top = 1;
  for (const Column& column : columns) top = std::max(top, column.learned);
  const int label_width = static_cast<int>(std::to_string(top).size());
  const int64_t eighths = int64_t{height} * 8;
  std::string chart;
  for (int line = height - 1; line >= 0; --line) {
    if (line == height - 1) {
      chart += Number(top, label_width) + " \u2524";
    } else {
      chart += std::string(label_width + 1, ' ') + "\u2502";
    }
    for (const Column& column : columns) {
      // Rounded to the nearest eighth; anything above nothing shows.
      int64_t level = (column.learned * eighths + top / 2) / top;
      if (column.learned > 0) level = std::max<int64_t>(level, 1);
      // Each line shows its own eight eighths of the level. With a top of 16 and two lines, a
      // count of 8 has level 8: the lower cell is full and the upper one blank.
      chart += kBlocks[std::clamp<int64_t>(level - int64_t{line} * 8, 0, 8)];
    }
    chart += "\n";
  }
  chart += Number(0, label_width) + " \u2514";
  for (size_t i = 0; i < columns.size(); ++i) chart += "\u2500";
  chart += "\n";
  const std::string first = columns.front().first_date;
  const std::string last = columns.back().last_date;
  std::string dates = std::string(label_width + 2, ' ') + first;
  const size_t right = label_width + 2 + columns.size();
  if (last != first) {
    // The last date ends under the last column if there is room, else it follows the first after
    // two spaces. Comparing sums keeps the unsigned subtraction from wrapping.
    dates +=
        std::string(right > dates.size() + 2 + last.size() ? right - dates.size() - last.size() : 2,
                    ' ') +
        last;
  }
  chart += dates + "\n";
  const std::string sessions_logged =
      Fill(TrN("%1 logged session", "%1 logged sessions", counted.size()),
           {std::to_string(counted.size())});
  const char* caption =
      by_day ? (shared ? Tr("Learned phrases at the end of each day (%1), one column per few days")
                       : Tr("Learned phrases at the end of each day (%1), one column per day"))
             : (shared ? Tr("Learned phrases at the end of each session (%1), one column per few "
                            "sessions")
                       : Tr("Learned phrases at the end of each session (%1), one column per "
                            "session"));
  chart += Fill(caption, {sessions_logged}) + "\n";
  return chart;
}

}  // namespace besedka
