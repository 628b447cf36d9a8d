/*
 * Reads the system's real-time clock as milliseconds into the UTC day or as local calendar fields.
 */
#include "platform/clock.h"

#include <sys/time.h>

#include <ctime>

namespace besedka {

uint32_t SystemClock::MillisecondsSinceMidnightUtc() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // The remainder drops whole days, so the result stays below 86400000 and fits 32 bits.
  const uint64_t ms_of_day = static_cast<uint64_t>(ts.tv_sec % 86400) * 1000 + ts.tv_nsec / 1000000;
  return static_cast<uint32_t>(ms_of_day);
}

LocalDateTime SystemClock::Now() {
  const time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace besedka
