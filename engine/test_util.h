// Helpers shared by the engine tests. Windows-1251 literals (W, Rows) are
// testing/text.h's.
#ifndef BESEDKA_ENGINE_TEST_UTIL_H_
#define BESEDKA_ENGINE_TEST_UTIL_H_

#include <cstdint>

#include "platform/random.h"

namespace besedka {

// The first seed whose first draw below `n` gives `value`.
inline uint32_t SeedForFirstDraw(int32_t n, int32_t value) {
  for (uint32_t seed = 0;; ++seed) {
    Random random(seed);
    if (random.Draw(n) == value) return seed;
  }
}

}  // namespace besedka

#endif  // BESEDKA_ENGINE_TEST_UTIL_H_
