// Paths as the program names them, in Windows form, mapped onto the file system.
#ifndef BESEDKA_PLATFORM_PATH_H_
#define BESEDKA_PLATFORM_PATH_H_

#include <string>

namespace besedka {

// Maps a program path to a file-system path below `working_dir`:
// `\` and `/` both separate; each component is matched without regard to
// letter case (ASCII and Cyrillic) against what exists, and a component that
// does not exist keeps the spelling given; a drive-letter path `D:\Txt.Dat`
// maps to the folder `D` in the working directory; a path starting with `/`
// is used as it is. `program_path` is Windows-1251; the result is UTF-8.
std::string ResolvePath(const std::string& program_path, const std::string& working_dir);

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_PATH_H_
