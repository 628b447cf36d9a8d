#include "cli/chat/file_message.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "options/messages.h"
#include "platform/cp1251.h"
#include "platform/file_io.h"
#include "platform/path.h"

namespace besedka {
namespace {

using Kind = FileError::Kind;

// Why a file system call failed with `error_number`, in the user's words.
std::string Because(int error_number) {
  switch (error_number) {
    case ENOENT:
      return Tr("there is no such file");
    case EACCES:
    case EPERM:
      return Tr("permission denied");
    case EROFS:
      return Tr("the file system is read-only");
    case ENOSPC:
    case EDQUOT:
      return Tr("the disk is full");
    case ENOTDIR:
      return Tr("a folder on its way is a file");
    default:
      return std::strerror(error_number);
  }
}

// Why `file` (a file-system path) could not be opened for reading, or "".
std::string WhyNotRead(const std::string& file) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return Because(errno);
  if (S_ISDIR(st.st_mode)) return Tr("it is a folder");
  if (!S_ISREG(st.st_mode)) return Tr("it is not an ordinary file");
  if (access(file.c_str(), R_OK) != 0) return Because(errno);
  return std::string();
}

// Why `file` could not be replaced, or "": a save writes a new file beside
// it and renames it over it, so its folder must take a new file.
std::string WhyNotSaved(const std::string& file) {
  struct stat st;
  if (stat(file.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Tr("it is a folder");
    // The program keeps a file that nobody may write as it is, whoever runs it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Tr("the file is read-only");
  }
  const std::string folder = FolderOfPath(file);
  if (stat(folder.c_str(), &st) != 0) {
    return errno == ENOENT ? Tr("its folder does not exist") : Because(errno);
  }
  if (access(folder.c_str(), W_OK) != 0) return Because(errno);
  struct statvfs fs;
  if (statvfs(folder.c_str(), &fs) == 0 && fs.f_bavail == 0) return Because(ENOSPC);
  return std::string();
}

}  // namespace

std::string FileErrorMessage(const FileError& error, const std::string& data_folder) {
  const std::string name = UnixPaths(Cp1251ToUtf8(error.path()));
  const std::string file =
      data_folder.empty() || error.path().empty() ? "" : ResolvePath(error.path(), data_folder);
  bool saving = false;
  std::string reason;
  switch (error.kind()) {
    case Kind::kOther:
      return UnixPaths(Cp1251ToUtf8(error.what())) + ".";
    case Kind::kCannotOpen:
      if (!file.empty()) reason = WhyNotRead(file);
      break;
    case Kind::kCannotCreate:
      saving = true;
      if (!file.empty()) reason = WhyNotSaved(file);
      break;
    case Kind::kNotReadable:
      if (name.empty()) return Tr("Cannot read a file: it is neither RTF nor text.");
      reason = Tr("it is neither RTF nor text");
      break;
    case Kind::kTooLarge:
      reason = Tr("the file is too large");
      break;
  }
  if (reason.empty()) return Fill(saving ? Tr("Cannot save %1.") : Tr("Cannot read %1."), {name});
  return Fill(saving ? Tr("Cannot save %1: %2.") : Tr("Cannot read %1: %2."), {name, reason});
}

}  // namespace besedka
