#include "cli/data/keep_old_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>

#include "cli/data/data_command.h"
#include "cli/data/heap.h"
#include "options/messages.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "store/kept_copy.h"

namespace besedka {
namespace {

// A note longer than this was not written by us: it is read as none.
constexpr uintmax_t kLongestNote = 64 * 1024;
// The note's line that names a file the command made.
constexpr std::string_view kCreated = "new ";

// A name beside Base/ for the old files, not yet taken.
std::string NewKeepName(const std::string& dir) {
  const std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = dir + "/" + std::string(kKeptFolderPrefix) + stamp;
  std::string keep = stem;
  struct stat st;
  for (int n = 2; lstat(keep.c_str(), &st) == 0; ++n) keep = stem + "-" + std::to_string(n);
  return keep;
}

// The file name of `path`, after its last "/".
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Older first: by date and time, then by the -N of names made in one second.
bool Older(const std::string& a, const std::string& b) {
  const size_t stamp = kKeptFolderPrefix.size() + 15;
  const int by_time = a.compare(0, stamp, b, 0, stamp);
  if (by_time != 0) return by_time < 0;
  const auto n = [stamp](const std::string& name) {
    return name.size() > stamp ? std::strtoul(name.c_str() + stamp + 1, nullptr, 10) : 1UL;
  };
  return n(a) < n(b);
}

void ReadNote(KeptCopy* copy) {
  const std::string path = copy->path + "/" + std::string(kKeptNoteName);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uintmax_t>(st.st_size) > kLongestNote) {
    return;
  }
  std::string text;
  if (!ReadWholeFile(path, &text)) return;
  size_t begin = 0;
  for (bool first = true; begin < text.size(); first = false) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(begin, end - begin);
    if (first) {
      copy->command = line;
    } else if (line.starts_with(kCreated)) {
      copy->created.emplace_back(line.substr(kCreated.size()));
    }
    begin = end + 1;
  }
}

// The regular files of `folder` but the note; false when it holds anything
// else, or cannot be read.
bool PlainFiles(const std::string& folder, std::vector<std::string>* names, uintmax_t* bytes) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool plain = true;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (lstat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      plain = false;
      continue;
    }
    if (name == kKeptNoteName) continue;
    names->push_back(name);
    *bytes += static_cast<uintmax_t>(st.st_size);
  }
  closedir(dir);
  std::sort(names->begin(), names->end());
  return plain;
}

// What a command line shows in the note: one line, of a bounded length.
std::string OneLine(std::string_view command) {
  constexpr size_t kLongest = 1000;
  std::string line;
  for (char c : command.substr(0, kLongest)) {
    line += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  }
  if (command.size() > kLongest) line += "...";
  return line;
}

}  // namespace

std::string KeepOldFiles(const DataFolder& folder, std::string_view nothing_done,
                         const KeepRequest& request) {
  const std::string keep = NewKeepName(folder.dir());
  const auto failed = [&](const char* message, const std::string& path) {
    return Failure{Fill(message, {Shown(path)}) + std::string(nothing_done)};
  };
  std::string note = OneLine(request.command) + "\n";
  std::vector<std::string> present;  // the real names on disk, each once
  for (const std::string& name : request.names) {
    const std::string path = folder.PathOf(name);
    const std::string on_disk = NameOf(path);
    if (std::find(present.begin(), present.end(), on_disk) != present.end()) continue;
    if (IsRegularFile(path)) {
      present.push_back(on_disk);
    } else if (note.find("\n" + std::string(kCreated) + on_disk + "\n") == std::string::npos) {
      note += std::string(kCreated) + OneLine(on_disk) + "\n";
    }
  }
  // Made whole under a temporary name: a kill leaves only that, which the
  // next taker of the lock removes, never a half-made copy looking kept.
  const std::string half = MakeHalfMadeKeptFolder(keep);
  if (half.empty()) throw failed(Tr("Cannot create the folder %1"), keep);
  bool renamed = false;
  try {
    for (const std::string& name : present) {
      const std::string from = folder.base() + "/" + name;
      std::string bytes;
      ReserveHeapForFile(from);
      if (!ReadWholeFile(from, &bytes)) throw failed(Tr("Cannot read %1"), from);
      if (WriteFileAtomically(half + "/" + name, bytes) != WriteResult::kDone) {
        throw failed(Tr("Cannot write %1"), half + "/" + name);
      }
    }
    if (WriteFileAtomically(half + "/" + std::string(kKeptNoteName), note) != WriteResult::kDone) {
      throw failed(Tr("Cannot write %1"), half + "/" + std::string(kKeptNoteName));
    }
    if (!SyncFolder(half) || CurrentFileOps().Rename(half.c_str(), keep.c_str()) != 0) {
      throw failed(Tr("Cannot write %1"), keep);
    }
    renamed = true;
    // The kept copies' folder must outlast a power cut before the old files go.
    if (!SyncFolder(folder.dir())) throw failed(Tr("Cannot write %1"), keep);
  } catch (const Failure&) {
    if (!renamed) RemoveHalfMadeKeptFolder(folder.dir(), NameOf(half));
    throw;
  }
  return keep;
}

std::vector<KeptCopy> ListKeptCopies(const std::string& dir) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) throw Failure{Fill(Tr("Cannot read the folder %1"), {Shown(dir)})};
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    if (IsKeptFolderName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end(), Older);
  std::vector<KeptCopy> copies;
  for (const std::string& name : names) {
    KeptCopy copy;
    copy.name = name;
    copy.path = dir + "/" + name;
    struct stat st;
    // Never through a link: a copy is a folder we made.
    if (lstat(copy.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    PlainFiles(copy.path, &copy.files, &copy.bytes);
    ReadNote(&copy);
    copies.push_back(std::move(copy));
  }
  return copies;
}

std::vector<std::string> ForgetOldKeptCopies(const std::string& dir, size_t keep) {
  std::vector<std::string> left;
  std::vector<KeptCopy> copies;
  try {
    copies = ListKeptCopies(dir);
  } catch (const Failure&) {
    return left;
  }
  keep = std::max<size_t>(keep, 1);
  if (copies.size() <= keep) return left;
  std::random_device seed;
  std::mt19937 random(seed());
  constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (size_t i = 0; i + keep < copies.size(); ++i) {
    const KeptCopy& copy = copies[i];
    std::vector<std::string> files;
    uintmax_t bytes = 0;
    // A copy holding more than we put there is somebody's: left whole.
    if (!PlainFiles(copy.path, &files, &bytes)) {
      left.push_back(copy.name);
      continue;
    }
    std::string half;
    struct stat st;
    do {
      half = copy.name + ".tmp-";
      for (int c = 0; c < 6; ++c) half += kLetters[random() % kLetters.size()];
    } while (lstat((dir + "/" + half).c_str(), &st) == 0);
    if (CurrentFileOps().Rename(copy.path.c_str(), (dir + "/" + half).c_str()) != 0 ||
        !RemoveHalfMadeKeptFolder(dir, half)) {
      left.push_back(copy.name);
    }
  }
  SyncFolder(dir);
  return left;
}

std::vector<std::string> ForgetOldFileCopies(const std::string& file, size_t keep) {
  std::vector<std::string> left;
  const std::string folder = FolderOfPath(file);
  const std::string stem = NameOf(file) + ".bak-";
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return left;
  // Named as kept folders are, the stamps sort alike.
  std::vector<std::string> stamps;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(stem)) continue;
    const std::string as_kept =
        std::string(kKeptFolderPrefix) + std::string(name.substr(stem.size()));
    if (IsKeptFolderName(as_kept)) stamps.push_back(as_kept);
  }
  closedir(listing);
  keep = std::max<size_t>(keep, 1);
  if (stamps.size() <= keep) return left;
  std::sort(stamps.begin(), stamps.end(), Older);
  for (size_t i = 0; i + keep < stamps.size(); ++i) {
    const std::string name = stem + stamps[i].substr(kKeptFolderPrefix.size());
    const std::string path = folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || unlink(path.c_str()) != 0) {
      left.push_back(name);
    }
  }
  SyncFolder(folder);
  return left;
}

std::string KeptLine(const std::string& keep) {
  return Fill(Tr("The old files are kept in %1 ('besedka-data undo' puts them back)"),
              {Shown(keep)}) +
         "\n";
}

}  // namespace besedka
