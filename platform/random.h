// The program's random generator, with its exact arithmetic so that a seed
// gives the same draws everywhere.
#ifndef BESEDKA_PLATFORM_RANDOM_H_
#define BESEDKA_PLATFORM_RANDOM_H_

#include <cstdint>

namespace besedka {

class Random {
 public:
  explicit Random(uint32_t seed = 0) : seed_(seed) {}

  void Reseed(uint32_t seed) { seed_ = seed; }
  uint32_t seed() const { return seed_; }

  // A whole number from 0 to n - 1 (0 when n is 0 or below):
  // seed := seed * 134775813 + 1 (mod 2^32), then the high 32 bits of seed * n.
  int32_t Draw(int32_t n) {
    seed_ = seed_ * 134775813u + 1u;
    if (n <= 0) return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(seed_) * static_cast<uint32_t>(n)) >> 32);
  }

 private:
  uint32_t seed_;
};

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_RANDOM_H_
