// Feeds any bytes to the RTF reader. Besides never crashing, hanging or
// reading past the end, the rows it gives must be rows (no NUL, no line
// break) that the writer and the reader carry over unchanged, and the work
// it does must stay within a few units a byte, so that any input whose work
// grows faster than its size shows. Read in pieces, split where the input
// says, the rows must be those of the whole, whether kept or taken out
// after each piece.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/rtf.h"

namespace {

// Reads `doc` in pieces: first `first` bytes, then `step` more each time
// (twice the bytes held after a Read that consumed nothing), each piece a
// heap block of exactly its size.
std::vector<std::string> ReadInPieces(std::string_view doc, size_t first, size_t step, bool drop) {
  besedka::LineList list{"stale"};
  besedka::RtfPieceReader reader(&list);
  std::vector<std::string> rows;
  size_t at = 0, have = std::min(first, doc.size());
  for (;;) {
    const bool last = at + have == doc.size();
    auto block = std::make_unique<char[]>(have);
    std::copy_n(doc.data() + at, have, block.get());
    const size_t used = reader.Read(std::string_view(block.get(), have), last);
    if (used > have || (last && used != have)) std::abort();
    if (drop) {
      for (std::string_view row : list) rows.emplace_back(row);
      reader.DropCompletedRows();
    }
    if (last) break;
    const size_t more = used == 0 ? std::max<size_t>(have, step) : step;
    at += used;
    have = std::min(doc.size() - at, have - used + more);
  }
  if (!drop) rows = list.ToVector();
  return rows;
}

}  // namespace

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

  // Where to split, from the input's last two bytes; then pieces of one to
  // sixteen bytes, from its first.
  const size_t split = size < 2 ? 0 : (data[size - 1] | data[size - 2] << 8) % (size + 1);
  const size_t step = size == 0 ? 1 : 1 + data[0] % 16;
  const std::vector<std::string> whole = rows.ToVector();
  if (ReadInPieces(doc, split, size, false) != whole) std::abort();
  if (ReadInPieces(doc, split, step, true) != whole) std::abort();
  return 0;
}
