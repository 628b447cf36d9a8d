#include "platform/rtf_file.h"

#include <algorithm>
#include <cstring>

#include "platform/file_io.h"

namespace besedka {
namespace {

struct Options {
  bool whole_if_not_rtf;  // read a file that is no RTF document whole
  bool reserve;           // reserve room for the rows of the whole file
};

RtfFileRead ReadInPieces(const std::string& path, std::string* buffer, LineList* rows,
                         struct stat* opened,
                         const std::function<bool(RtfPieceReader*)>& after_piece,
                         size_t piece_bytes, Options options) {
  FileReader file;
  struct stat st;
  if (!file.Open(path, &st)) return RtfFileRead::kCannotOpen;
  if (opened != nullptr) *opened = st;
  buffer->resize(std::max<size_t>(piece_bytes, 1));
  // The bytes in the buffer, from its start, that no Read has consumed.
  size_t filled = 0;
  bool end = false;  // of the file
  const auto fill = [&] {
    const ssize_t n = file.Read(buffer->data() + filled, buffer->size() - filled);
    if (n < 0) return false;
    filled += static_cast<size_t>(n);
    end = filled < buffer->size();
    return true;
  };
  if (!fill()) return RtfFileRead::kCannotOpen;
  // White space before the document longer than a piece: rare enough to
  // hold whole until the document begins.
  const auto head = [&] { return std::string_view(buffer->data(), filled); };
  while (!end && !IsRtf(head()) && MayBecomeRtf(head())) {
    buffer->resize(2 * buffer->size());
    if (!fill()) return RtfFileRead::kCannotOpen;
  }
  if (!IsRtf(head())) {
    buffer->resize(filled);
    if (options.whole_if_not_rtf && !file.ReadRest(buffer)) return RtfFileRead::kCannotOpen;
    return RtfFileRead::kNotRtf;
  }
  RtfPieceReader reader(rows);
  if (options.reserve) rows->Reserve(0, static_cast<size_t>(st.st_size));
  for (;;) {
    const size_t used = reader.Read(std::string_view(buffer->data(), filled), end);
    if (!end && reader.done()) {  // nothing after the document's end counts
      reader.Read({}, true);
      end = true;
    }
    // The caller may have what it wanted.
    if ((after_piece && !after_piece(&reader)) || end) return RtfFileRead::kRows;
    filled -= used;
    std::memmove(buffer->data(), buffer->data() + used, filled);
    // A token longer than the buffer: twice the room, so that the bytes
    // looked at again add up to no more than the token's size.
    if (filled == buffer->size()) buffer->resize(2 * buffer->size());
    if (!fill()) return RtfFileRead::kCannotOpen;
  }
}

}  // namespace

RtfFileRead ReadRtfFile(const std::string& path, std::string* buffer, LineList* rows,
                        struct stat* opened,
                        const std::function<void(RtfPieceReader*)>& after_piece,
                        size_t piece_bytes) {
  const auto each_piece = [&](RtfPieceReader* reader) {
    if (after_piece) after_piece(reader);
    return true;
  };
  return ReadInPieces(path, buffer, rows, opened, each_piece, piece_bytes,
                      {.whole_if_not_rtf = true, .reserve = true});
}

RtfFileRead ForEachRtfRowOfFile(const std::string& path,
                                const std::function<bool(std::string_view)>& row,
                                struct stat* opened, size_t piece_bytes) {
  std::string buffer;
  LineList rows;
  return ReadInPieces(path, &buffer, &rows, opened,
                      [&](RtfPieceReader* reader) {
                        for (std::string_view each : rows) {
                          if (!row(each)) return false;
                        }
                        reader->DropCompletedRows();
                        return true;
                      },
                      piece_bytes, {.whole_if_not_rtf = false, .reserve = false});
}

}  // namespace besedka
