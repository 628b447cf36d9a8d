#include "formats/rtf_file.h"

#include <algorithm>
#include <cstring>

namespace besedka {

RtfFileRead RtfPieceSource::Open(const std::string& path, struct stat* opened) {
  struct stat st;
  if (!file_.Open(path, &st)) return RtfFileRead::kCannotOpen;
  if (opened != nullptr) *opened = st;
  buffer_->resize(std::max<size_t>(piece_bytes_, 1));
  if (!Fill()) return RtfFileRead::kCannotOpen;
  // White space before the document longer than a piece: rare enough to
  // hold whole until the document begins.
  const auto head = [&] { return std::string_view(buffer_->data(), filled_); };
  while (!end_ && !IsRtf(head()) && MayBecomeRtf(head())) {
    buffer_->resize(2 * buffer_->size());
    if (!Fill()) return RtfFileRead::kCannotOpen;
  }
  if (IsRtf(head())) return RtfFileRead::kRows;
  buffer_->resize(filled_);
  return RtfFileRead::kNotRtf;
}

void RtfPieceSource::Feed(RtfPieceReader* reader) {
  consumed_ = reader->Read(std::string_view(buffer_->data(), filled_), end_);
  if (!end_ && reader->done()) {  // nothing after the document's end counts
    reader->Read({}, true);
    end_ = true;
  }
}

bool RtfPieceSource::Refill() {
  filled_ -= consumed_;
  std::memmove(buffer_->data(), buffer_->data() + consumed_, filled_);
  consumed_ = 0;
  // A token longer than the buffer: twice the room, so that the bytes
  // looked at again add up to no more than the token's size.
  if (filled_ == buffer_->size()) buffer_->resize(2 * buffer_->size());
  return Fill();
}

bool RtfPieceSource::Fill() {
  const ssize_t n = file_.Read(buffer_->data() + filled_, buffer_->size() - filled_);
  if (n < 0) return false;
  filled_ += static_cast<size_t>(n);
  end_ = filled_ < buffer_->size();
  return true;
}

namespace {

struct Options {
  bool whole_if_not_rtf;  // read a file that is no RTF document whole
  bool reserve;           // reserve room for the rows of the whole file
};

RtfFileRead ReadInPieces(const std::string& path, std::string* buffer, LineList* rows,
                         struct stat* opened,
                         const std::function<bool(RtfPieceReader*)>& after_piece,
                         size_t piece_bytes, Options options) {
  RtfPieceSource source(buffer, piece_bytes);
  struct stat st;
  const RtfFileRead read = source.Open(path, &st);
  if (read != RtfFileRead::kCannotOpen && opened != nullptr) *opened = st;
  if (read == RtfFileRead::kNotRtf && options.whole_if_not_rtf && !source.ReadRest()) {
    return RtfFileRead::kCannotOpen;
  }
  if (read != RtfFileRead::kRows) return read;
  RtfPieceReader reader(rows);
  if (options.reserve) rows->Reserve(0, static_cast<size_t>(st.st_size));
  for (;;) {
    source.Feed(&reader);
    // The caller may have what it wanted.
    if ((after_piece && !after_piece(&reader)) || source.finished()) return RtfFileRead::kRows;
    if (!source.Refill()) return RtfFileRead::kCannotOpen;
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
