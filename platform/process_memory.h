// How the process gives memory back.
#ifndef BESEDKA_PLATFORM_PROCESS_MEMORY_H_
#define BESEDKA_PLATFORM_PROCESS_MEMORY_H_

namespace besedka {

// Makes large blocks (a file's bytes, a row table) go straight back to the
// system when freed. By default the allocator raises its threshold for that
// after the first large block is freed, so a program that loaded a big
// knowledge base once would keep that much memory for good.
// Call once, first thing in main.
void ReturnLargeBlocksToTheSystem();

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_PROCESS_MEMORY_H_
