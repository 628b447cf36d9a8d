/*
 * Draws one status line on standard error and rewrites it in place. Progress holds the state and
 * decides when to draw; ProgressLine turns plain numbers into text and keeps no state. Work of
 * unknown size goes through Reading, then Begin, then Show for each unit; Stage replaces the time
 * estimate with a word. Draw is the one place that writes the line, and a resize reaches it
 * through a flag.
 */
#include "cli/data/progress.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "options/messages.h"

namespace besedka {
namespace {

constexpr auto kPause = std::chrono::milliseconds(200);
// A bar narrower than this says nothing the percentage does not.
constexpr size_t kNarrowestBar = 10;

// Set by the handler of SIGWINCH, read by the drawing: the terminal's width
// changed and is read again before the next line.
volatile sig_atomic_t resized = 0;
// Sets a flag and no more, since allocation and stdio are not safe inside a signal handler.
void NoteResize(int) { resized = 1; }

size_t TerminalColumns() {
  struct winsize size;
  // A terminal may report 0 columns, which counts as unknown, like a failed call.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// Characters, not bytes: the counted text may be Cyrillic.
size_t Width(std::string_view utf8) {
  size_t width = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "строк", 10 bytes, counts
  // 5.
  for (char c : utf8) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

// `utf8` cut to its first `columns` characters.
std::string Cut(std::string_view utf8, size_t columns) {
  size_t width = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    // Stops at the first byte of the character after the last one kept, so none is split.
    if (width++ == columns) return std::string(utf8.substr(0, i));
  }
  return std::string(utf8);
}

}  // namespace

std::string ProgressLine(size_t done, size_t total, std::string_view counted, double seconds_left,
                         std::string_view stage, size_t columns) {
  // Also keeps `columns` - 1 from wrapping round at 0.
  if (columns < 2) return "";
  const size_t room = columns - 1;  // the last column would wrap on some terminals
  if (done > total) done = total;
  char percent[8];
  // Truncated, not rounded: 999999 of 1000000 shows 99%, and 100% waits for the last unit.
  std::snprintf(percent, sizeof percent, "%3zu%%",
                total == 0 ? size_t{100} : static_cast<size_t>(done * 100.0 / total));
  std::string text = std::string(percent) + "  " + std::string(counted);
  std::string after;
  if (!stage.empty()) {
    after = stage;
  } else if (seconds_left >= 0 && done < total) {
    char left[32];
    std::snprintf(left, sizeof left, "%.0f", seconds_left);
    after = Fill(Tr("%1 s left"), {left});
  }
  if (!after.empty()) text += (counted.empty() ? "" : ", ") + after;
  const size_t text_width = Width(text);
  // With 80 columns and 36 characters of text, room is 79 and the bar gets 42; with 40 columns, 36
  // + 1 + 10 exceeds 39 and the text stands alone. Passing this test also keeps the subtraction
  // below from going under zero.
  if (text_width + 1 + kNarrowestBar > room) return Cut(text, room);
  const size_t bar = room - text_width - 1;
  const size_t filled = total == 0 ? bar : static_cast<size_t>(bar * (done / double(total)));
  std::string line;
  for (size_t i = 0; i < bar; ++i) line += i < filled ? "\u2588" : "\u2591";
  return line + " " + text;
}

bool ProgressWanted(bool quiet, bool long_work) {
  return !quiet && long_work && isatty(STDERR_FILENO) != 0;
}

Progress::Progress(bool shown, size_t total, const char* counted)
    : shown_(shown), total_(total), counted_(counted) {
  if (!shown_) return;
  columns_ = TerminalColumns();
  struct sigaction action = {};
  action.sa_handler = NoteResize;
  sigemptyset(&action.sa_mask);
  // Lets system calls that a resize interrupts resume where they can, rather than fail with EINTR
  // in the command's own work.
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
}

Progress::~Progress() {
  Done();
  if (shown_) signal(SIGWINCH, SIG_DFL);
}

void Progress::Show(size_t done) {
  if (!shown_) return;
  // Stored even when the pause skips the drawing, so a later Stage shows the current count.
  done_ = done;
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - last_ < kPause && done < total_) return;
  Draw(now);
}

void Progress::Reading(double share, std::string_view what) {
  if (!shown_) return;
  reading_ = std::clamp(share, 0.0, 1.0);
  stage_ = what;
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - last_ < kPause) return;
  Draw(now);
}

void Progress::Begin(size_t total, const char* counted) {
  total_ = total;
  counted_ = counted;
  reading_ = -1;
  stage_.clear();
  done_ = 0;
  // Restarted so that time spent in Reading does not slow the estimated rate.
  start_ = Clock::now();
}

void Progress::Stage(std::string_view what) {
  if (!shown_) return;
  stage_ = what;
  Draw(Clock::now());
}

void Progress::Draw(Clock::time_point now) {
  last_ = now;
  if (resized != 0) {
    // Cleared before the width is read: a resize arriving in between sets it again for the next
    // drawing.
    resized = 0;
    columns_ = TerminalColumns();
  }
  if (reading_ >= 0) {
    constexpr size_t kShares = 1000;
    const std::string line =
        ProgressLine(static_cast<size_t>(reading_ * kShares), kShares, "", -1, stage_, columns_);
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    drawn_ = true;
    return;
  }
  // 2000 of 6000 units in 4 s leave 4 * 4000 / 2000 = 8 s.
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // The first moments tell too little to guess the rest from.
  const double left = done_ == 0 || seconds < 1
                          ? -1
                          : seconds * static_cast<double>(total_ - std::min(done_, total_)) /
                                static_cast<double>(done_);
  const std::string counted =
      Fill(counted_, {std::to_string(std::min(done_, total_)), std::to_string(total_)});
  // Back to the line's start, the line, and the rest of the old one cleared.
  const std::string line = ProgressLine(done_, total_, counted, left, stage_, columns_);
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::Done() {
  // Makes a second call harmless, as when the destructor follows an explicit Done.
  if (!drawn_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace besedka
