// The time of day, behind an interface so that tests set it.
#ifndef BESEDKA_PLATFORM_CLOCK_H_
#define BESEDKA_PLATFORM_CLOCK_H_

#include <cstdint>

namespace besedka {

struct LocalDateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // ((hour * 60 + minute) * 60 + second) * 1000 + milliseconds, in UTC:
  // the seed of every reseed of the random generator.
  virtual uint32_t MillisecondsSinceMidnightUtc() = 0;
  // The local date and time, for the conversation log.
  virtual LocalDateTime Now() = 0;
};

// The operating system's clock.
class SystemClock : public Clock {
 public:
  uint32_t MillisecondsSinceMidnightUtc() override;
  LocalDateTime Now() override;
};

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_CLOCK_H_
