// Feeds any bytes that are not RTF to the line-list loader's plain-text path.
// Rows never hold a line break or NUL, and rows saved as plain text load back
// unchanged unless the saved bytes happen to read as UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp1251.h"
#include "platform/line_list_file.h"
#include "platform/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (besedka::IsRtf(bytes)) return -1;  // not this target's input
  std::vector<std::string> rows{"kept"};
  const bool loaded = besedka::DecodeLineList(bytes, &rows);
  const bool has_nul = bytes.find('\0') != std::string_view::npos;
  if (loaded == has_nul) std::abort();
  if (!loaded) {
    if (rows != std::vector<std::string>{"kept"}) std::abort();
    return 0;
  }
  for (const std::string& row : rows) {
    if (row.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos) std::abort();
  }
  std::string saved;
  besedka::EncodePlainText(rows, &saved);
  if (besedka::IsRtf(saved) || besedka::LooksLikeUtf8(saved)) return 0;
  std::vector<std::string> again;
  if (!besedka::DecodeLineList(saved, &again) || again != rows) std::abort();
  return 0;
}
