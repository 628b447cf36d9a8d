/*
 * Growth and insertion with linear probing; rehashing works from the stored 32-bit hashes, so the
 * texts are not needed again.
 */
#include "engine/text_table.h"

namespace besedka {

void TextTable::Reserve(size_t count) {
  size_t size = 16;
  while (size < 2 * count) size *= 2;
  if (size <= entries_.size()) return;
  std::vector<Entry> old(size, Entry{0, kFree});
  old.swap(entries_);
  const size_t mask = entries_.size() - 1;
  for (const Entry& entry : old) {
    if (entry.number == kFree) continue;
    size_t i = entry.hash & mask;
    while (entries_[i].number != kFree) i = (i + 1) & mask;
    entries_[i] = entry;
  }
}

void TextTable::Insert(uint64_t hash, size_t number) {
  // Growing before the probe keeps a free entry for the loop to stop at: with 8 of 16 used, the
  // ninth asks for 18 and gets 64.
  if (2 * (count_ + 1) > entries_.size()) Reserve(2 * (count_ + 1));
  const size_t mask = entries_.size() - 1;
  size_t i = static_cast<uint32_t>(hash) & mask;
  while (entries_[i].number != kFree) i = (i + 1) & mask;
  entries_[i] = Entry{static_cast<uint32_t>(hash), static_cast<uint32_t>(number)};
  ++count_;
}

}  // namespace besedka
