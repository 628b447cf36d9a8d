/*
 * Makes, recognises and removes the temporary folders in which a kept copy is put together. The
 * maker adds a random ending to the final name, and the name checks take such a name apart again.
 * Removal starts with that name check, then works through open folder descriptors, so the folder
 * it lists is the one it empties.
 */
#include "store/kept_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <random>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_ops.h"

namespace besedka {
namespace {

constexpr std::string_view kTemp = ".tmp-";
constexpr size_t kTempChars = 6;
constexpr std::string_view kTempAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::string MakeHalfMadeKeptFolder(const std::string& keep) {
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<size_t> pick(0, kTempAlphabet.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = keep + std::string(kTemp);
    for (size_t i = 0; i < kTempChars; ++i) path += kTempAlphabet[pick(random)];
    // Creating the folder is itself the test for a free name, so no other program can slip in
    // between; only EEXIST is worth another draw.
    if (CurrentFileOps().MakeFolder(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) return "";
  }
  errno = EEXIST;
  return "";
}

bool IsKeptFolderName(std::string_view name) {
  if (!name.starts_with(kKeptFolderPrefix)) return false;
  // DDDDDDDD-DDDDDD, and -N when that name was taken.
  const std::string_view stamp = name.substr(kKeptFolderPrefix.size());
  // The length is checked first because stamp[8] and substr(9, 6) need it: 8 digits, a dash and 6
  // digits make 15.
  if (stamp.size() < 15 || !AllDigits(stamp.substr(0, 8)) || stamp[8] != '-' ||
      !AllDigits(stamp.substr(9, 6))) {
    return false;
  }
  const std::string_view rest = stamp.substr(15);
  // "-2" passes; a lone "-" fails, since AllDigits refuses empty text.
  return rest.empty() || (rest[0] == '-' && AllDigits(rest.substr(1)));
}

bool IsHalfMadeKeptFolderName(std::string_view name) {
  std::string_view kept;
  return IsTemporaryName(name, &kept) && IsKeptFolderName(kept);
}

bool RemoveHalfMadeKeptFolder(const std::string& folder, const std::string& name) {
  if (!IsHalfMadeKeptFolderName(name)) return false;
  const int parent = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return false;
  // Never through a link: the name may have been planted to point elsewhere.
  const int inner = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (inner < 0) {
    close(parent);
    return false;
  }
  std::vector<std::string> files;
  bool plain = true;
  // closedir closes the descriptor it reads from, so the listing gets a duplicate and `inner`
  // stays open for the removals.
  const int listing = dup(inner);
  DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
  if (dir == nullptr) {
    if (listing >= 0) close(listing);
    plain = false;
  } else {
    while (const dirent* entry = readdir(dir)) {
      const std::string_view file = entry->d_name;
      if (file == "." || file == "..") continue;
      struct stat st;
      if (fstatat(inner, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
        // Not what we put there: somebody else's, left whole.
        plain = false;
        break;
      }
      files.emplace_back(file);
    }
    closedir(dir);
  }
  // Nothing is removed until the whole listing has proved plain.
  bool removed = plain;
  FileOps& ops = CurrentFileOps();
  for (const std::string& file : files) {
    if (!plain) break;
    removed &= ops.RemoveAt(inner, file.c_str(), 0) == 0;
  }
  // AT_REMOVEDIR takes only an empty folder, so a file added since the listing makes this fail.
  if (removed) removed = ops.RemoveAt(parent, name.c_str(), AT_REMOVEDIR) == 0;
  close(inner);
  close(parent);
  return removed;
}

}  // namespace besedka
