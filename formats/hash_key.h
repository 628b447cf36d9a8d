// Keys for hashes of input that comes from outside the program.
#ifndef BESEDKA_FORMATS_HASH_KEY_H_
#define BESEDKA_FORMATS_HASH_KEY_H_

#include <cstdint>

namespace besedka {

// 64 bits from the system's random source, new at every call. A hash keyed
// by one, drawn when the process starts and never shown, cannot be aimed
// at: nobody can make inputs that collide in it more often than chance.
uint64_t NewHashKey();

}  // namespace besedka

#endif  // BESEDKA_FORMATS_HASH_KEY_H_
