// The heap of a command that reads and writes large files.
#ifndef BESEDKA_CLI_DATA_HEAP_H_
#define BESEDKA_CLI_DATA_HEAP_H_

#include <cstdint>
#include <string>

namespace besedka {

// Takes note that the command holds files of `file_bytes` more, and makes
// the heap big enough for them up front, in huge pages where the kernel
// gives them on request, and kept to the end of the process. Does nothing
// while the files come to less than a few MB. Any failure only costs speed.
void ReserveHeapForFiles(uintmax_t file_bytes);

// As ReserveHeapForFiles with the size of the file at `path`, if any.
void ReserveHeapForFile(const std::string& path);

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_HEAP_H_
