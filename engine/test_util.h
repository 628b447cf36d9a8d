// Helpers shared by the engine tests.
#ifndef BESEDKA_ENGINE_TEST_UTIL_H_
#define BESEDKA_ENGINE_TEST_UTIL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_list.h"
#include "platform/cp1251.h"
#include "platform/random.h"
#include "testing/text.h"

namespace besedka {

// Windows-1251 bytes of a UTF-8 literal, so tests can be written in Russian.
// The first seed whose first draw below `n` gives `value`.
inline uint32_t SeedForFirstDraw(int32_t n, int32_t value) {
  for (uint32_t seed = 0;; ++seed) {
    Random random(seed);
    if (random.Draw(n) == value) return seed;
  }
}

}  // namespace besedka

#endif  // BESEDKA_ENGINE_TEST_UTIL_H_
