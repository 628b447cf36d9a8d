#include "formats/hash_key.h"

#include <random>

namespace besedka {

uint64_t NewHashKey() {
  std::random_device source;  // the kernel's random source on Linux
  return static_cast<uint64_t>(source()) << 32 | source();
}

}  // namespace besedka
