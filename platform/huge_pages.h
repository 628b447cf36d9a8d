// Huge pages for large fresh buffers.
#ifndef BESEDKA_PLATFORM_HUGE_PAGES_H_
#define BESEDKA_PLATFORM_HUGE_PAGES_H_

#include <cstddef>

namespace besedka {

// Asks for huge pages over the whole 2 MB pages of a large fresh block,
// before it is first written: filling it then faults once per 2 MB rather
// than per 4 KB. Only advice, so a refusal changes nothing.
void AdviseHugePages(void* block, size_t bytes);

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_HUGE_PAGES_H_
