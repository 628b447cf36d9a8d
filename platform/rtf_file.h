// RTF files read a piece at a time: reading one holds its rows and a piece
// of its bytes, never all of them.
#ifndef BESEDKA_PLATFORM_RTF_FILE_H_
#define BESEDKA_PLATFORM_RTF_FILE_H_

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/line_list.h"
#include "platform/rtf.h"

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

#endif  // BESEDKA_PLATFORM_RTF_FILE_H_
