// A clock for tests: it stands still until the test moves it.
#ifndef BESEDKA_TESTING_FAKE_CLOCK_H_
#define BESEDKA_TESTING_FAKE_CLOCK_H_

#include <cstdint>

#include "platform/clock.h"

namespace besedka {

// A clock that stands still until a test moves it.
class FakeClock : public Clock {
 public:
  uint32_t MillisecondsSinceMidnightUtc() override { return ms_; }
  LocalDateTime Now() override { return now_; }
  void Set(uint32_t ms) { ms_ = ms; }
  void Advance(uint32_t ms) { ms_ += ms; }
  void SetNow(const LocalDateTime& now) { now_ = now; }

 private:
  uint32_t ms_ = 0;
  LocalDateTime now_{2026, 12, 15, 9, 5, 7};
};

}  // namespace besedka

#endif  // BESEDKA_TESTING_FAKE_CLOCK_H_
