#include "cli/data/heap.h"

#include <malloc.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "platform/huge_pages.h"

namespace besedka {
namespace {

// Below this the files are loaded and saved too fast to bother.
constexpr uintmax_t kBigFiles = 1 << 20;

// glibc's own M_MMAP_MAX.
constexpr int kMmapMaxDefault = 65536;

uintmax_t files_held = 0;
uintmax_t heap_ready = 0;

}  // namespace

// A command holds its files about three times over at its peak (the bytes
// read, the rows, the bytes written), all touched for the first time by a
// fresh process; each 4 KiB page faulted in can cost more, on a virtual
// machine above all, than parsing the bytes in it. So the heap is made big
// enough before the files are read, and kept: a buffer freed is taken again
// by the next, not handed back to the kernel and faulted in anew.
void ReserveHeapForFiles(uintmax_t file_bytes) {
  files_held += file_bytes;
  if (files_held < kBigFiles) return;
  const uintmax_t wanted = 4 * files_held + (64 << 20);
  if (wanted <= heap_ready) return;
  mallopt(M_MMAP_MAX, 0);  // big buffers from the heap too
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  void* block = std::malloc(wanted);
  if (block == nullptr) {
    mallopt(M_MMAP_MAX, kMmapMaxDefault);  // where the heap cannot grow, mmap still may
    return;
  }
  AdviseHugePages(block, wanted);
  std::free(block);
  heap_ready = wanted;
}

void ReserveHeapForFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    ReserveHeapForFiles(static_cast<uintmax_t>(st.st_size));
  }
}

}  // namespace besedka
