// The backup file: every data file of a folder as one UTF-8 text that a user
// can read and edit by hand, and back.
//
//   # comment lines and blank lines before the first section
//   === Base/Words.Dat (RTF) ===
//   row 0
//   row 1
//   === D/Txt.Dat (text) ===
//   ...
//   === end ===
//
// Each line of a section is one row of the file, empty rows included. A row
// that begins with "===" or "\" is written with a "\" before it. "(RTF)" or
// "(text)" says how the file lay on disk; a section without it is restored as
// RTF. The closing "=== end ===" shows that the backup is whole.
#ifndef BESEDKA_CLI_DATA_BACKUP_TEXT_H_
#define BESEDKA_CLI_DATA_BACKUP_TEXT_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_list.h"

namespace besedka {

struct BackupSection {
  std::string name;  // "Base/Words.Dat", UTF-8, relative to the folder
  bool rtf = true;   // how the file is saved
  LineList rows;     // Windows-1251
};

// The backup text, UTF-8. `comment` (UTF-8, one line) goes into its head.
std::string WriteBackupText(const std::vector<BackupSection>& sections, std::string_view comment);

// True when `bytes` has the shape of a backup text (a section line before any
// other text), as opposed to a plain line-list file.
bool LooksLikeBackup(std::string_view bytes);

// The sections of a backup text, in UTF-8 or (as a hand-edited file may be)
// Windows-1251. Throws Failure, naming the line, for text before the first
// section or after the end, a bad section line, a name other than "Base/NAME"
// or "D/NAME" (NAME a plain file name), a name given twice, a missing "=== end ===", a NUL byte,
// and characters Windows-1251 cannot hold.
// `progress`, when given, is told the share read now and then.
std::vector<BackupSection> ReadBackupText(std::string_view bytes,
                                          const std::function<void(double share)>& progress = {});

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_BACKUP_TEXT_H_
