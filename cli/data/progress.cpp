#include "cli/data/progress.h"

#include <cstdio>
#include <string>

#include "options/messages.h"

namespace besedka {
namespace {

constexpr int kWidth = 30;
constexpr auto kPause = std::chrono::milliseconds(200);

}  // namespace

Progress::Progress(bool shown, size_t total) : shown_(shown), total_(total) {}

Progress::~Progress() { Done(); }

void Progress::Show(size_t done, size_t learned) {
  if (!shown_ || total_ == 0) return;
  const Clock::time_point now = Clock::now();
  if (now - last_ < kPause && done < total_) return;
  last_ = now;
  const int filled = static_cast<int>(done * kWidth / total_);
  std::string bar;
  for (int i = 0; i < kWidth; ++i) bar += i < filled ? "\u2588" : "\u2591";
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double left =
      done == 0 ? 0 : seconds * static_cast<double>(total_ - done) / static_cast<double>(done);
  char percent[16];
  std::snprintf(percent, sizeof percent, "%3zu%%", done * 100 / total_);
  char seconds_left[32];
  std::snprintf(seconds_left, sizeof seconds_left, "%.0f", left);
  const std::string status =
      Fill(Tr("%1/%2 lines, %3 rows learned, %4 s left"),
           {std::to_string(done), std::to_string(total_), std::to_string(learned), seconds_left});
  std::fprintf(stderr, "\r%s %s  %s \033[K", bar.c_str(), percent, status.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::Done() {
  if (!drawn_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace besedka
