/*
 * Computes SipHash-1-3 under a key drawn at first use and then kept, so hashes agree within one
 * process but not between runs. Text is absorbed in eight-byte words, then a closing word, then
 * three final rounds.
 */
#include "formats/hash_key.h"

#include <cstring>
#include <random>

namespace besedka {
namespace {

// `bits` must be 1 to 63: a shift by 64 is undefined.
uint64_t RotateLeft(uint64_t x, int bits) { return x << bits | x >> (64 - bits); }

struct SipState {
  uint64_t v0, v1, v2, v3;

  void Round() {
    v0 += v1;
    v1 = RotateLeft(v1, 13);
    v1 ^= v0;
    v0 = RotateLeft(v0, 32);
    v2 += v3;
    v3 = RotateLeft(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = RotateLeft(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = RotateLeft(v1, 17);
    v1 ^= v2;
    v2 = RotateLeft(v2, 32);
  }
  void Absorb(uint64_t m) {
    v3 ^= m;
    Round();
    v0 ^= m;
  }
};

struct Key {
  uint64_t k0, k1;
};

const Key& ProcessKey() {
  // A local static is initialised once, even when several threads arrive together.
  static const Key key{NewHashKey(), NewHashKey()};
  return key;
}

}  // namespace

uint64_t NewHashKey() {
  std::random_device source;  // the kernel's random source on Linux
  return static_cast<uint64_t>(source()) << 32 | source();
}

uint64_t KeyedHash(std::string_view text) {
  const Key& key = ProcessKey();
  SipState s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
             key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
  const char* p = text.data();
  size_t left = text.size();
  for (; left >= 8; left -= 8, p += 8) {
    uint64_t m;
    std::memcpy(&m, p, 8);  // little-endian, as on every machine we build for
    s.Absorb(m);
  }
  // The length fills the top byte and at most seven leftover bytes fit below it, so "" and a
  // single zero byte give different words.
  uint64_t last = static_cast<uint64_t>(text.size()) << 56;
  for (size_t i = 0; i < left; ++i)
    last |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  s.Absorb(last);
  s.v2 ^= 0xff;
  s.Round();
  s.Round();
  s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace besedka
