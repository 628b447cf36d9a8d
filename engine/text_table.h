// A hash table of numbers found by text, for lists too large to copy.
#ifndef BESEDKA_ENGINE_TEXT_TABLE_H_
#define BESEDKA_ENGINE_TEXT_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/hash_key.h"

namespace besedka {

// Numbers found by the text each stands for, the texts not copied: an entry
// keeps a text's hash and its number, which the owner turns back into the
// text to compare. Open addressing; nothing is ever removed.
class TextTable {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // Keyed: the texts are rows and phrases from outside.
  static uint64_t Hash(std::string_view text) { return KeyedHash(text); }

  // A number stored with `text` (of that `hash`), or kNone. `text_of(n)`
  // gives the text of a stored number n.
  template <class TextOf>
  size_t Find(std::string_view text, uint64_t hash, const TextOf& text_of) const {
    if (entries_.empty()) return kNone;
    const size_t mask = entries_.size() - 1;
    const auto short_hash = static_cast<uint32_t>(hash);
    for (size_t i = short_hash & mask;; i = (i + 1) & mask) {
      const Entry& entry = entries_[i];
      if (entry.number == kFree) return kNone;
      if (entry.hash == short_hash && text_of(entry.number) == text) return entry.number;
    }
  }
  // Stores `number` (below 2^32 - 1) for a text of hash `hash`.
  void Insert(uint64_t hash, size_t number);
  // Room for `count` numbers in all without growing.
  void Reserve(size_t count);

 private:
  // Eight bytes, so that more of the table stays in the cache: the low half
  // of the hash, which also chooses the entry, and the number.
  static constexpr uint32_t kFree = static_cast<uint32_t>(-1);
  struct Entry {
    uint32_t hash;
    uint32_t number;  // kFree: a free entry
  };
  // A power of two long, at most half full, so that a probe ends soon.
  std::vector<Entry> entries_;
  size_t count_ = 0;
};

}  // namespace besedka

#endif  // BESEDKA_ENGINE_TEXT_TABLE_H_
