// The threshold of the idle remarks: how many silent ticks of the 1000 ms
// timer make the computer speak on its own.
#ifndef BESEDKA_CONVERSATION_IDLE_REMARKS_H_
#define BESEDKA_CONVERSATION_IDLE_REMARKS_H_

#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/random.h"

namespace besedka {

inline constexpr int32_t kMinIdleThreshold = 60;
inline constexpr int32_t kMaxIdleThreshold = 90;

// Lets a little time pass so that the clock can move on. The real one sleeps
// for a millisecond; tests move a FakeClock instead.
using ClockWaiter = std::function<void()>;
void SleepOneMillisecond();

// Draws the threshold of one tick, 60 to 90: reseed from the time of day, draw
// below 90, add 1, until the result is at least 60. A draw from the same
// millisecond would repeat itself, so between attempts this waits (through
// `wait`) for the clock to move on instead of spinning. A clock that needs
// more than a hundred waits in all, or a run of attempts that never
// succeeds, gives 60: the earliest a remark may come. `random` is left as the
// last draw left it, since the remark's own draw follows from there.
int32_t DrawIdleThreshold(Clock* clock, Random* random, const ClockWaiter& wait);

}  // namespace besedka

#endif  // BESEDKA_CONVERSATION_IDLE_REMARKS_H_
