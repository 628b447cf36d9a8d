/*
 * Shrinks the block to the whole 2 MB pages inside it, because madvise needs an aligned start.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace besedka {

void AdviseHugePages(void* block, size_t bytes) {
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  if (bytes < 2 * kHugePage) return;
  const auto at = reinterpret_cast<uintptr_t>(block);
  // Start rounds up and end down: 4 MB beginning at 1 MB spans 1 to 5, so 2 to 4 is advised.
  const uintptr_t start = (at + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (at + bytes) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace besedka
