// A progress bar on standard error for a long command at a terminal: one
// line as wide as the terminal, rewritten in place and cleared at the end.
#ifndef BESEDKA_CLI_DATA_PROGRESS_H_
#define BESEDKA_CLI_DATA_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace besedka {

// The line drawn for `done` of `total` units, at most `columns` - 1
// characters wide, so that it never wraps: a bar, the share done, and
// `counted` (UTF-8, "600000/1000000 rows"; may be empty) with the seconds
// left (`seconds_left` < 0: not known yet) or else `stage` ("saving"; may be
// empty). A narrow terminal loses the bar first, then the text's end.
std::string ProgressLine(size_t done, size_t total, std::string_view counted, double seconds_left,
                         std::string_view stage, size_t columns);

// Work worth a bar: rows or lines, or bytes of files read or written.
inline constexpr size_t kUnitsWorthABar = 5000;
inline constexpr size_t kBytesWorthABar = size_t{128} << 10;

// Whether a command draws a bar: not `quiet`, standard error a terminal,
// and `long_work` (kUnitsWorthABar or kBytesWorthABar reached), for work
// less than that ends before a bar could tell anything.
bool ProgressWanted(bool quiet, bool long_work);

class Progress {
 public:
  // Draws nothing unless `shown` (ProgressWanted). `total`: the units of
  // the whole work, the unit the command's report counts; `counted`: the
  // translation of "%1/%2 rows" (or lines, files...), chosen for `total`
  // (TrN), which receives the units done and the total.
  Progress(bool shown, size_t total, const char* counted);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `done` units so far. Redraws at most a few times a second, so that
  // calling it at every unit costs little.
  void Show(size_t done);
  // Says what the work does now that the units are done ("saving"),
  // redrawn at once.
  void Stage(std::string_view what);
  // Before the units can be counted (the command constructed the bar with
  // a total of 0): `what` is being done ("reading the backup"), `share` of
  // it (0 to 1). Redraws as Show does.
  void Reading(double share, std::string_view what);
  // The units are now known: `total` of them, counted as the constructor's
  // `counted`; the next Show draws them.
  void Begin(size_t total, const char* counted);
  // Clears the bar.
  void Done();

 private:
  using Clock = std::chrono::steady_clock;
  void Draw(Clock::time_point now);

  bool shown_;
  bool drawn_ = false;
  size_t total_;
  size_t done_ = 0;
  double reading_ = -1;  // the share read while no unit is counted; < 0: counting
  std::string counted_;
  std::string stage_;
  size_t columns_ = 80;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_ = start_;
};

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_PROGRESS_H_
