// Feeds any bytes to the line-list loader (RTF and plain text).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  besedka::LineList rows;
  besedka::DecodeLineList(std::string_view(reinterpret_cast<const char*>(data), size), &rows);
  return 0;
}
