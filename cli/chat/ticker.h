// The 1000 ms idle timer of the terminal front-end, kept as a deadline that
// the input wait (poll) honours, so that an idle program costs nothing.
#ifndef BESEDKA_CLI_CHAT_TICKER_H_
#define BESEDKA_CLI_CHAT_TICKER_H_

#include <algorithm>
#include <chrono>

namespace besedka {

class Ticker {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Ticker(std::chrono::milliseconds period)
      : period_(period), next_(Clock::now() + period) {}

  // How long a wait may last before the next tick is due, for poll(): 0 when
  // it is due already.
  int MillisecondsToNext() const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(next_ - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left + 1, 0, period_.count()));
  }

  // True when a tick is due; the next one is then a period later. Ticks
  // missed during a long turn are not made up, as with a window's timer.
  bool TakeDue() {
    const auto now = Clock::now();
    if (now < next_) return false;
    next_ += period_;
    if (next_ <= now) next_ = now + period_;
    return true;
  }

 private:
  std::chrono::milliseconds period_;
  Clock::time_point next_;
};

}  // namespace besedka

#endif  // BESEDKA_CLI_CHAT_TICKER_H_
