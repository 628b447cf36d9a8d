// Feeds any bytes that are not RTF to the line-list loader's plain-text path.
// Bytes are refused exactly when rows would lose something of them (a NUL
// byte, or a character of UTF-8 text that Windows-1251 lacks), naming the
// line of the first such. Rows never hold a line break or NUL, and rows saved
// as plain text load back unchanged unless the saved bytes happen to read as
// UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_list.h"
#include "formats/line_list_file.h"
#include "formats/rtf.h"
#include "platform/cp1251.h"

namespace {

using besedka::Unreadable;

// Whether line `i` of the input holds what made it unreadable.
bool Holds(const std::string& line, size_t i, const Unreadable& why) {
  if (why.cause == Unreadable::Cause::kNulByte) return line.find('\0') != std::string::npos;
  // A byte-order mark is dropped only at the start of the text.
  const besedka::Utf8Conversion converted = besedka::Utf8ToCp1251(i == 0 ? line : "\n" + line);
  if (converted.rejected.empty()) return false;
  if (i + 1 == why.line && converted.rejected.front() != why.character) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (besedka::IsRtf(bytes)) return -1;  // not this target's input
  besedka::LineList rows{"kept"};
  Unreadable why;
  const bool loaded = besedka::DecodeLineList(bytes, &rows, &why);
  const bool has_nul = bytes.find('\0') != std::string_view::npos;
  const bool loses_characters =
      !has_nul && besedka::LooksLikeUtf8(bytes) && !besedka::Utf8ToCp1251(bytes).rejected.empty();
  if (loaded == (has_nul || loses_characters)) std::abort();
  if (!loaded) {
    if (rows != std::vector<std::string>{"kept"}) std::abort();
    if ((why.cause == Unreadable::Cause::kNulByte) != has_nul) std::abort();
    std::vector<std::string> lines;
    besedka::SplitLines(bytes, &lines);
    if (why.line == 0 || why.line > lines.size()) std::abort();
    for (size_t i = 0; i < why.line; ++i) {
      if (Holds(lines[i], i, why) != (i + 1 == why.line)) std::abort();
    }
    return 0;
  }
  for (std::string_view row : rows) {
    if (row.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos) std::abort();
  }
  std::string saved;
  besedka::EncodePlainText(rows, &saved);
  if (besedka::IsRtf(saved) || besedka::LooksLikeUtf8(saved)) return 0;
  besedka::LineList again;
  if (!besedka::DecodeLineList(saved, &again) || again != rows) std::abort();
  return 0;
}
