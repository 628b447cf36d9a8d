// Feeds any bytes to the RTF reader. Besides never crashing, hanging or
// reading past the end, the rows it gives must be rows (no NUL, no line
// break) that the writer and the reader carry over unchanged, and the work
// it does must stay within a few units a byte, so that any input whose work
// grows faster than its size shows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view doc(reinterpret_cast<const char*>(data), size);
  besedka::LineList rows;
  if (besedka::ReadRtfCountingWork(doc, &rows) > 6 * size + 64) std::abort();
  for (std::string_view row : rows) {
    if (row.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos) std::abort();
  }
  std::string written;
  besedka::WriteRtf(rows, &written);
  besedka::LineList again{"stale"};
  besedka::ReadRtf(written, &again);
  if (again != rows) std::abort();
  return 0;
}
