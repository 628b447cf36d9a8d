// The block that the exit command appends to the conversation log
// Base\Log.Tavrin.
#ifndef BESEDKA_CONVERSATION_LOG_BLOCK_H_
#define BESEDKA_CONVERSATION_LOG_BLOCK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "formats/line_list.h"
#include "platform/clock.h"

namespace besedka {

// The system's short date and long time, in the Russian formats: "15.12.2026"
// and "9:05:07" (day and month with a leading zero, the hour without).
std::string ShortDate(const LocalDateTime& when);
std::string LongTime(const LocalDateTime& when);

// Appends the block to `log`, all Windows-1251: an empty line; a rule of 80
// "-"; 22 spaces and 30 "_"; 22 spaces, "Дата - ", the date, "   |   ",
// "Время -", the time; 22 spaces and 30 "~"; "//Загружено фраз выученных
// программой: " and `learned_count`; every line of `transcript`; 53 "=".
void AppendLogBlock(const LocalDateTime& when, int64_t learned_count, const LineList& transcript,
                    LineList* log);

// The blocks AppendLogBlock left in `log`, each told by its date-and-time
// line ("15.12.2026   |   Время -9:05:07" reads "15.12.2026 9:05:07"). A
// transcript line that merely looks like a rule starts no block.
std::vector<std::string> LogBlockTimes(const LineList& log);

// A block of the log as its head tells it.
struct LoggedSession {
  std::string date;  // "15.12.2026"
  std::string time;  // "9:05:07"
  // The count of its "//Загружено фраз выученных программой: " line, or -1
  // when that line is missing or holds no number.
  int64_t learned = -1;
};

// The blocks of `log` in order, found as LogBlockTimes finds them.
std::vector<LoggedSession> LoggedSessions(const LineList& log);

}  // namespace besedka

#endif  // BESEDKA_CONVERSATION_LOG_BLOCK_H_
