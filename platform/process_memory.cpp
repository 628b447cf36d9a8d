#include "platform/process_memory.h"

#include <malloc.h>

namespace besedka {

void ReturnLargeBlocksToTheSystem() {
  // A fixed threshold also turns off the allocator's moving of it.
  constexpr int kLargeBlockBytes = 256 * 1024;
  mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

}  // namespace besedka
