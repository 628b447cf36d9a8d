// The one exception of the program: a failing file step. It ends the command
// or timer handler it happens in; the handler's edge reports the message.
#ifndef BESEDKA_PLATFORM_FILE_ERROR_H_
#define BESEDKA_PLATFORM_FILE_ERROR_H_

#include <stdexcept>
#include <string>

namespace besedka {

class FileError : public std::runtime_error {
 public:
  // `message` is in Windows-1251, exactly as the program shows it, without
  // the full stop the error box adds.
  explicit FileError(const std::string& message) : std::runtime_error(message) {}

  // "Cannot open file %s", "Cannot create file %s", "Failed to Load Stream";
  // `path` is the path as the program gave it (Windows-1251).
  static FileError CannotOpen(const std::string& path) {
    return FileError("Cannot open file " + path);
  }
  static FileError CannotCreate(const std::string& path) {
    return FileError("Cannot create file " + path);
  }
  static FileError FailedToLoadStream() { return FileError("Failed to Load Stream"); }
  // A file too large to be read for its purpose.
  static FileError TooLarge(const std::string& path) {
    return FileError("Cannot open file " + path + ": the file is too large");
  }
};

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_FILE_ERROR_H_
