// RTF files read a piece at a time: reading one holds its rows and a piece
// of its bytes, never all of them.
#ifndef BESEDKA_FORMATS_RTF_FILE_H_
#define BESEDKA_FORMATS_RTF_FILE_H_

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "formats/line_list.h"
#include "formats/rtf.h"
#include "platform/file_io.h"

namespace besedka {

// The bytes of a file read at a time: small enough to stay in the
// processor's cache between the read and the parse, and to come from the
// heap's own free memory rather than a fresh mapping whose every page
// faults in (a third of a load's time where faults are dear); large enough
// that the reads' calls cost little.
constexpr size_t kRtfPieceBytes = 256 << 10;

enum class RtfFileRead {
  kRows,        // an RTF document: its rows are read
  kNotRtf,      // no RTF document
  kCannotOpen,  // missing, not a regular file, or unreadable
};

// An RTF file's bytes given to an RtfPieceReader a piece at a time, for a
// caller that pulls the pieces as it needs them (a save writing while it
// reads); ReadRtfFile is the loop for one that wants them all.
class RtfPieceSource {
 public:
  // Reads through `*buffer`, which holds a piece (more only while a token,
  // or the white space before the document, is longer than one).
  explicit RtfPieceSource(std::string* buffer, size_t piece_bytes = kRtfPieceBytes)
      : buffer_(buffer), piece_bytes_(piece_bytes) {}

  // Opens the regular file at `path` and reads its first piece. kRows: an
  // RTF document follows, to be fed; kNotRtf: `*buffer` holds the bytes read
  // so far, and ReadRest reads the others. `*opened`, when given, receives
  // the file's status as it was opened.
  RtfFileRead Open(const std::string& path, struct stat* opened = nullptr);
  // Appends the rest of the file to the buffer; false when reading fails.
  bool ReadRest() { return file_.ReadRest(buffer_); }

  // Gives `reader` the bytes read and not yet consumed. After the last piece
  // (or the document's closing brace: nothing after it counts) the reader
  // is finished, and so is the source.
  void Feed(RtfPieceReader* reader);
  // After a Feed: whether it was the last.
  bool finished() const { return end_; }
  // Reads the next piece after what the last Feed consumed; false when
  // reading fails.
  bool Refill();

 private:
  bool Fill();

  FileReader file_;
  std::string* buffer_;
  size_t piece_bytes_;
  size_t filled_ = 0;    // the bytes in the buffer, from its start
  size_t consumed_ = 0;  // of those, by the last Feed
  bool end_ = false;     // of the file: the buffer holds its last bytes
};

// Reads the regular file at `path` (UTF-8 file-system path). An RTF
// document (see RtfStart) is read into `*rows` (replacing them: ReadRtf's
// rows of the whole file, room reserved for them from the file's size)
// `piece_bytes` at a time through `*buffer`, which holds a piece (more only
// while a token or the white space before the document is longer than one);
// the reading stops at the document's closing brace. `after_piece`, when
// given, is called after each piece has been read into the rows, the last
// time with every row read. A file that is no RTF document is read whole
// into `*buffer` (kNotRtf), `*rows` untouched. `*opened`, when given,
// receives the file's status as it was opened. On kCannotOpen `*rows` may
// hold some of the file's rows.
RtfFileRead ReadRtfFile(const std::string& path, std::string* buffer, LineList* rows,
                        struct stat* opened = nullptr,
                        const std::function<void(RtfPieceReader*)>& after_piece = {},
                        size_t piece_bytes = kRtfPieceBytes);

// Calls `row` with each row of the RTF file at `path` in turn (Windows-1251
// bytes, valid during the call) until it returns false, holding a piece of
// the file and the rows read from it, never the whole file's rows. kNotRtf, with no row given,
// for a file that is no RTF document, whose bytes are not read past the
// first piece; kCannotOpen when reading fails, possibly after some rows.
RtfFileRead ForEachRtfRowOfFile(const std::string& path,
                                const std::function<bool(std::string_view)>& row,
                                struct stat* opened = nullptr, size_t piece_bytes = kRtfPieceBytes);

}  // namespace besedka

#endif  // BESEDKA_FORMATS_RTF_FILE_H_
