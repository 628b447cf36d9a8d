#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "formats/rtf.h"
#include "platform/huge_pages.h"

namespace besedka {

namespace {

// What each byte becomes in the document: itself, "\\x" for the RTF specials,
// or "\\'hh" for control bytes and the upper half of the code page. The
// low four bytes of an entry are the text (little-endian in memory order),
// the fifth its size: one load per byte.
struct EscapeTable {
  std::array<uint64_t, 256> entry{};
  EscapeTable() {
    static const char kHex[] = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) {
      char t[4] = {};
      unsigned size = 1;
      if (b == '\\' || b == '{' || b == '}') {
        t[0] = '\\';
        t[1] = static_cast<char>(b);
        size = 2;
      } else if (b < 0x20 || b >= 0x7F) {
        t[0] = '\\';
        t[1] = '\'';
        t[2] = kHex[b >> 4];
        t[3] = kHex[b & 15];
        size = 4;
      } else {
        t[0] = static_cast<char>(b);
      }
      uint32_t text = 0;
      std::memcpy(&text, t, 4);
      entry[b] = text | static_cast<uint64_t>(size) << 32;
    }
  }
};

const EscapeTable& Escapes() {
  static const EscapeTable table;
  return table;
}

// For each byte, the bytes its escape adds (3 for a byte below 0x20 or from
// 0x7F up, "\\'hh"; 1 for each of the three specials, "\\x"), plus 1 << 32
// for a byte that ends a row or is dropped when read back (NUL, CR, LF).
struct ExtraTable {
  std::array<uint64_t, 256> entry{};
  ExtraTable() {
    for (int b = 0; b < 256; ++b) {
      const uint64_t extra = (b < 0x20 || b >= 0x7F) ? 3 : (b == '\\' || b == '{' || b == '}');
      const uint64_t breaking = b == 0 || b == '\r' || b == '\n';
      entry[b] = extra | breaking << 32;
    }
  }
};

// How many bytes the escapes add to `row`, and whether it holds a byte that
// ends a row or is dropped when read back. One load and add per byte,
// summed a part at a time so that neither half of the sum overflows.
size_t ExtraBytes(std::string_view row, bool* breaks) {
  static const ExtraTable table;
  size_t total = 0;
  while (!row.empty()) {
    const size_t part = std::min<size_t>(row.size(), size_t{1} << 28);
    uint64_t sum = 0;
    for (size_t i = 0; i < part; ++i) sum += table.entry[static_cast<unsigned char>(row[i])];
    if ((sum >> 32) != 0) *breaks = true;
    total += static_cast<uint32_t>(sum);
    row.remove_prefix(part);
  }
  return total;
}

constexpr std::string_view kHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
    "{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
constexpr std::string_view kParagraphEnd = "\\par\r\n";
constexpr std::string_view kTrailer = "}\r\n";

}  // namespace

bool RtfEncoder::Next(size_t part_bytes, std::string* out) {
  const size_t stop = std::min(end_row_, rows_.Count());
  // Rows that end before the last give no part, not even an empty one,
  // once they are all given.
  if (done_ || (next_row_ >= stop && stop < rows_.Count())) {
    out->clear();
    return false;
  }
  // The size first, so that the part is written in place without growing:
  // a byte becomes 1, 2 or 4 bytes.
  const bool header = header_ && !started_;
  size_t size = header ? kHeader.size() : 0;
  size_t end = next_row_;
  bool breaks = false;
  while (end < stop && size < part_bytes) {
    const size_t row_bytes =
        rows_[end].size() + ExtraBytes(rows_[end], &breaks) + kParagraphEnd.size();
    if (row_bytes_ != nullptr) row_bytes_->push_back(row_bytes);
    size += row_bytes;
    ++end;
  }
  const bool last = trailer_ && end == rows_.Count();
  if (last) size += kTrailer.size();
  // Every byte is written as four, of which the next byte's overwrite all
  // but its own; the last one needs three bytes to spare.
  if (out->capacity() < size + 3) {
    out->clear();  // nothing of it is kept: not copied when it grows
    out->reserve(size + 3);
    AdviseHugePages(out->data(), out->capacity());
  }
  out->resize(size + 3);
  char* p = out->data();
  auto put = [&p](std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  };
  const EscapeTable& escapes = Escapes();
  if (header) put(kHeader);
  for (size_t i = next_row_; i < end; ++i) {
    for (char c : rows_[i]) {
      const uint64_t e = escapes.entry[static_cast<unsigned char>(c)];
      const auto text = static_cast<uint32_t>(e);
      std::memcpy(p, &text, 4);
      p += e >> 32;
    }
    put(kParagraphEnd);
  }
  if (last) put(kTrailer);
  out->resize(size);
  next_row_ = end;
  started_ = true;
  done_ = end == stop;
  exact_ = exact_ && !breaks;
  return true;
}

size_t RtfEncoder::HeaderBytes() { return kHeader.size(); }

void WriteRtf(const LineList& rows, std::string* out) { RtfEncoder(rows).Next(SIZE_MAX, out); }

}  // namespace besedka
