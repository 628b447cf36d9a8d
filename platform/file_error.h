// The one exception of the program: a failing file step. It ends the command
// or timer handler it happens in; the handler's edge reports the message.
#ifndef BESEDKA_PLATFORM_FILE_ERROR_H_
#define BESEDKA_PLATFORM_FILE_ERROR_H_

#include <stdexcept>
#include <string>
#include <utility>

namespace besedka {

class FileError : public std::runtime_error {
 public:
  // What failed, for a front-end that says it in its own words; the window
  // shows the message as it is.
  enum class Kind { kOther, kCannotOpen, kCannotCreate, kNotReadable, kTooLarge };

  // `message` is in Windows-1251, exactly as the program shows it, without
  // the full stop the error box adds.
  explicit FileError(const std::string& message, Kind kind = Kind::kOther,
                     std::string path = std::string())
      : std::runtime_error(message), kind_(kind), path_(std::move(path)) {}

  // "Cannot open file %s", "Cannot create file %s", "Failed to Load Stream";
  // `path` is the path as the program gave it (Windows-1251).
  static FileError CannotOpen(const std::string& path) {
    return FileError("Cannot open file " + path, Kind::kCannotOpen, path);
  }
  static FileError CannotCreate(const std::string& path) {
    return FileError("Cannot create file " + path, Kind::kCannotCreate, path);
  }
  // A file that is neither RTF nor text; its message does not name it, but
  // the error keeps `path` all the same.
  static FileError FailedToLoadStream(const std::string& path = std::string()) {
    return FileError("Failed to Load Stream", Kind::kNotReadable, path);
  }
  // A file too large to be read for its purpose.
  static FileError TooLarge(const std::string& path) {
    return FileError("Cannot open file " + path + ": the file is too large", Kind::kTooLarge, path);
  }

  Kind kind() const { return kind_; }
  // The file, as the program named it; "" when not known.
  const std::string& path() const { return path_; }

 private:
  Kind kind_;
  std::string path_;
};

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_FILE_ERROR_H_
