/*
 * Writes a session's block to the conversation log and finds such blocks again. Writer and reader
 * build the head rows from the same constants and label helpers, so changing one of those changes
 * both sides, and blocks already logged in the former shape are then no longer found. The reader
 * checks the five head rows, reads the count row if it is there, and looks at neither the
 * transcript nor the closing "=" row.
 */
#include "conversation/log_block.h"

#include <cstdio>

#include "platform/cp1251.h"

namespace besedka {
namespace {

constexpr size_t kFrameIndent = 22;
constexpr size_t kRuleWidth = 80;

std::string Frame(char c) { return std::string(kFrameIndent, ' ') + std::string(30, c); }

// Our own literals: every character is in the code page.
const std::string& DateLabel() {
  // Built on the first call and never freed, so the reference stays valid even while other statics
  // are destroyed at exit.
  static const std::string* const kLabel = new std::string(Utf8ToCp1251("Дата - ").text);
  return *kLabel;
}
const std::string& TimeLabel() {
  static const std::string* const kLabel = new std::string(Utf8ToCp1251("Время -").text);
  return *kLabel;
}
const std::string& CountLabel() {
  static const std::string* const kLabel =
      new std::string(Utf8ToCp1251("//Загружено фраз выученных программой: ").text);
  return *kLabel;
}
constexpr char kDateTimeBar[] = "   |   ";

}  // namespace

std::string ShortDate(const LocalDateTime& when) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", when.day, when.month, when.year);
  return text;
}

std::string LongTime(const LocalDateTime& when) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", when.hour, when.minute, when.second);
  return text;
}

void AppendLogBlock(const LocalDateTime& when, int64_t learned_count, const LineList& transcript,
                    LineList* log) {
  log->AddRow("");
  log->AddRow(std::string(kRuleWidth, '-'));
  log->AddRow(Frame('_'));
  log->AddRow(std::string(kFrameIndent, ' ') + DateLabel() + ShortDate(when) + kDateTimeBar +
              TimeLabel() + LongTime(when));
  log->AddRow(Frame('~'));
  log->AddRow(CountLabel() + std::to_string(learned_count));
  log->Append(transcript);
  log->AddRow(std::string(53, '='));
}

std::vector<std::string> LogBlockTimes(const LineList& log) {
  std::vector<std::string> times;
  for (const LoggedSession& session : LoggedSessions(log)) {
    times.push_back(session.date + " " + session.time);
  }
  return times;
}

std::vector<LoggedSession> LoggedSessions(const LineList& log) {
  static const std::string kRule(kRuleWidth, '-');
  static const std::string kUpper = Frame('_');
  static const std::string kLower = Frame('~');
  static const std::string kDate = std::string(kFrameIndent, ' ') + DateLabel();
  static const std::string kTime = kDateTimeBar + TimeLabel();
  std::vector<LoggedSession> sessions;
  // The bound keeps all five head rows inside the log; written as a sum, it also holds for an
  // empty log, where a subtraction from the unsigned count would wrap.
  for (size_t i = 0; i + 4 < log.Count(); ++i) {
    if (!log[i].empty() || log[i + 1] != kRule || log[i + 2] != kUpper || log[i + 4] != kLower ||
        !log[i + 3].starts_with(kDate)) {
      continue;
    }
    LoggedSession session;
    const std::string when(log[i + 3].substr(kDate.size()));
    const size_t bar = when.find(kTime);
    // Without the bar, `bar` is npos: the whole rest of the row becomes the date and the time
    // stays empty.
    session.date = when.substr(0, bar);
    if (bar != std::string::npos) session.time = when.substr(bar + kTime.size());
    if (i + 5 < log.Count() && log[i + 5].starts_with(CountLabel())) {
      const std::string number(log[i + 5].substr(CountLabel().size()));
      // At most 18 digits always fit in 64 bits, so stoll cannot throw; a sign or blank leaves -1.
      if (!number.empty() && number.size() < 19 &&
          number.find_first_not_of("0123456789") == std::string::npos) {
        session.learned = std::stoll(number);
      }
    }
    sessions.push_back(std::move(session));
    // With the loop's own ++i the scan resumes at row i + 5, just past the head.
    i += 4;
  }
  return sessions;
}

}  // namespace besedka
