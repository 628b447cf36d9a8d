#include "conversation/log_block.h"

#include <cstdio>

#include "platform/cp1251.h"

namespace besedka {
namespace {

constexpr size_t kFrameIndent = 22;

std::string Frame(char c) { return std::string(kFrameIndent, ' ') + std::string(30, c); }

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
  // Our own literals: every character is in the code page.
  static const std::string kDate = Utf8ToCp1251("Дата - ").text;
  static const std::string kTime = Utf8ToCp1251("Время -").text;
  static const std::string kCount = Utf8ToCp1251("//Загружено фраз выученных программой: ").text;

  std::vector<std::string>& lines = log->lines();
  lines.emplace_back();
  lines.emplace_back(80, '-');
  lines.push_back(Frame('_'));
  lines.push_back(std::string(kFrameIndent, ' ') + kDate + ShortDate(when) + "   |   " + kTime +
                  LongTime(when));
  lines.push_back(Frame('~'));
  lines.push_back(kCount + std::to_string(learned_count));
  lines.insert(lines.end(), transcript.lines().begin(), transcript.lines().end());
  lines.emplace_back(53, '=');
}

}  // namespace besedka
