#include "conversation/idle_remarks.h"

#include <chrono>
#include <thread>

namespace besedka {
namespace {

// About two in three draws fall below 60, and the draws of successive
// milliseconds climb through the range, so a real clock gives a threshold
// within a few dozen milliseconds. These bounds only keep a stuck or strange
// clock from holding the window: at most this many waits in all, and this
// many attempts for a clock that moves by itself between readings.
constexpr int kMaxAttempts = 1000;
constexpr int kMaxWaits = 100;

}  // namespace

void SleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

int32_t DrawIdleThreshold(Clock* clock, Random* random, const ClockWaiter& wait) {
  int waits = 0;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const uint32_t now = clock->MillisecondsSinceMidnightUtc();
    random->Reseed(now);
    const int32_t threshold = random->Draw(kMaxIdleThreshold) + 1;
    if (threshold >= kMinIdleThreshold) return threshold;
    while (clock->MillisecondsSinceMidnightUtc() == now) {
      if (waits == kMaxWaits) return kMinIdleThreshold;
      wait();
      ++waits;
    }
  }
  return kMinIdleThreshold;
}

}  // namespace besedka
