#include "shell/idle_remarks.h"

#include <chrono>
#include <thread>

namespace besedka {
namespace {

// About two in three draws fall below 60, so a few attempts usually do; these
// bounds only keep a stuck or strange clock from hanging the program.
constexpr int kMaxAttempts = 1000;
constexpr int kMaxWaitsPerAttempt = 50;

}  // namespace

void SleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

int32_t DrawIdleThreshold(Clock* clock, Random* random, const ClockWaiter& wait) {
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const uint32_t now = clock->MillisecondsSinceMidnightUtc();
    random->Reseed(now);
    const int32_t threshold = random->Draw(kMaxIdleThreshold) + 1;
    if (threshold >= kMinIdleThreshold) return threshold;
    for (int waits = 0; clock->MillisecondsSinceMidnightUtc() == now; ++waits) {
      if (waits == kMaxWaitsPerAttempt) return kMinIdleThreshold;
      wait();
    }
  }
  return kMinIdleThreshold;
}

}  // namespace besedka
