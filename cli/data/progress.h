// A progress bar on standard error for a long command at a terminal.
#ifndef BESEDKA_CLI_DATA_PROGRESS_H_
#define BESEDKA_CLI_DATA_PROGRESS_H_

#include <chrono>
#include <cstddef>

namespace besedka {

class Progress {
 public:
  // Draws nothing unless `shown`. `total`: the steps of the whole work.
  Progress(bool shown, size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `done` steps so far, `learned` rows learned so far. Redraws at most a
  // few times a second, so that calling it at every step costs little.
  void Show(size_t done, size_t learned);
  // Clears the bar.
  void Done();

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  bool drawn_ = false;
  size_t total_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_ = start_;
};

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_PROGRESS_H_
