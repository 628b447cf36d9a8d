// The file-system seam of the program: every data file is loaded and saved
// through it, by the path the program names it with (`Base\Words.Dat`,
// `D:\Txt.Dat`). Abstract so that tests run on memory.
#ifndef BESEDKA_PLATFORM_DISK_H_
#define BESEDKA_PLATFORM_DISK_H_

#include <string>

#include "platform/line_list.h"

namespace besedka {

class Disk {
 public:
  virtual ~Disk() = default;

  // Replaces `*lines` with the rows of the line-list file at `path` (RTF or
  // plain text). Throws FileError: CannotOpen(path) when the file is missing
  // or unreadable, FailedToLoadStream() when it is neither RTF nor text.
  // On failure `*lines` is unchanged.
  virtual void Load(const std::string& path, LineList* lines) = 0;

  // Replaces the file at `path` whole and atomically with `lines` as an RTF
  // document in Windows-1251. Throws FileError::CannotCreate(path); the old
  // file is then untouched.
  virtual void SaveRtf(const std::string& path, const LineList& lines) = 0;

  // As SaveRtf, as plain text: each line followed by CR LF.
  virtual void SaveText(const std::string& path, const LineList& lines) = 0;
};

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_DISK_H_
