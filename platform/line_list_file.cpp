/*
 * Converts between file bytes and rows: decoding tries RTF first, then UTF-8, then takes the bytes
 * as they are.
 */
#include "platform/line_list_file.h"

#include <cstring>

#include "platform/cp1251.h"
#include "platform/line_list.h"
#include "platform/rtf.h"

namespace besedka {

bool DecodeLineList(std::string_view bytes, std::vector<std::string>* rows) {
  if (IsRtf(bytes)) {
    ReadRtf(bytes, rows);
    return true;
  }
  // Comes after the RTF test, so a NUL trailing an RTF document is accepted, and before the clear,
  // so a refusal leaves `rows` untouched.
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) return false;
  rows->clear();
  if (LooksLikeUtf8(bytes)) {
    SplitLines(Utf8ToCp1251(bytes).text, rows);
  } else {
    SplitLines(bytes, rows);
  }
  return true;
}

void EncodePlainText(const std::vector<std::string>& rows, std::string* out) {
  size_t size = 0;
  for (const auto& row : rows) size += row.size() + 2;
  out->clear();
  out->reserve(size);
  for (const auto& row : rows) {
    out->append(row);
    out->append("\r\n");
  }
}

}  // namespace besedka
