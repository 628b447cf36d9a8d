// Keys for hashes of input that comes from outside the program, and the
// keyed hash every table of such text uses.
#ifndef BESEDKA_FORMATS_HASH_KEY_H_
#define BESEDKA_FORMATS_HASH_KEY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace besedka {

// 64 bits from the system's random source, new at every call. A hash keyed
// by one, drawn when the process starts and never shown, cannot be aimed
// at: nobody can make inputs that collide in it more often than chance.
uint64_t NewHashKey();

// SipHash-1-3 of `text` under a key of this process, drawn once: the hash of
// every table whose keys outsiders choose (rows, phrases, lines of a file),
// so that no file or phrase can be built to make them slow.
uint64_t KeyedHash(std::string_view text);

// KeyedHash for the standard unordered containers.
struct KeyedTextHash {
  size_t operator()(std::string_view text) const { return KeyedHash(text); }
};

}  // namespace besedka

#endif  // BESEDKA_FORMATS_HASH_KEY_H_
