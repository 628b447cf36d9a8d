/*
 * Runs file operations on a real folder while keeping a model of what a power cut would leave of
 * them. Operations that change or flush the disk pass through Step, which starts failing them at
 * the chosen moment. File contents live in files_ and are referred to by index; names_ maps paths
 * to them as they are now, durable_names_ as they are on disk for certain. Name changes wait in
 * pending_ under their folder until SyncFolder applies them, and Sync marks bytes as flushed.
 * LeaveAsAfterCut draws a fate for what is still waiting and rebuilds the folder from the result.
 */
#include "reliability/power_cut_ops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace besedka {
namespace {

namespace fs = std::filesystem;

// "Base/Words.Dat" gives "Base"; a name directly in the root gives "", which is how the root
// itself is written in these records.
std::string FolderOf(const std::string& relative) {
  const size_t slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// `path` with the folder `from` (and what lies below it) named `to`.
std::string Moved(const std::string& path, const std::string& from, const std::string& to) {
  if (path == from) return to;
  // The added slash keeps siblings apart: with `from` as "kept", "kept/a" matches but "kept.tmp/a"
  // does not.
  if (path.starts_with(from + "/")) return to + path.substr(from.size());
  return path;
}

template <typename Value>
std::map<std::string, Value> MovedKeys(const std::map<std::string, Value>& map,
                                       const std::string& from, const std::string& to) {
  std::map<std::string, Value> moved;
  for (const auto& [key, value] : map) moved[Moved(key, from, to)] = value;
  return moved;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

PowerCutOps::PowerCutOps(std::string root, int64_t cut_at)
    : root_(fs::path(root).lexically_normal().string()), cut_at_(cut_at) {
  while (root_.size() > 1 && root_.ends_with('/')) root_.pop_back();
  // The root counts as a durable folder, so walks up the tree can end at "".
  folders_.insert("");
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
    const std::string relative = Relative(entry.path().string());
    // This test comes first because is_directory and is_regular_file follow links and would record
    // the target.
    if (entry.is_symlink()) continue;
    if (entry.is_directory()) {
      folders_.insert(relative);
    } else if (entry.is_regular_file()) {
      std::string data = ReadAll(entry.path());
      versions_[relative].push_back(data);
      // The size is taken before the string is moved away on the next line. Using it as the
      // durable length marks the whole starting content as flushed.
      const size_t size = data.size();
      files_.push_back({std::move(data), size});
      names_[relative] = durable_names_[relative] = static_cast<int>(files_.size() - 1);
    }
  }
}

std::string PowerCutOps::Relative(const std::string& path) const {
  fs::path absolute = path;
  if (!absolute.is_absolute()) absolute = fs::current_path() / absolute;
  const std::string normal = absolute.lexically_normal().string();
  // "/" can serve as the mark for outside paths because a path below the root is returned without
  // a leading slash. The root spelled without a trailing slash also ends up here.
  if (!normal.starts_with(root_ + "/")) return "/";  // outside: not recorded
  return normal.substr(root_.size() + 1);
}

bool PowerCutOps::Step() {
  // With cut_at_ = 2, steps 0 and 1 succeed and the third call fails, leaving steps_ at 2. A value
  // of -1 never equals the count, so no cut comes.
  if (!cut_ && steps_ == cut_at_) cut_ = true;
  if (cut_) {
    errno = EIO;
    return false;
  }
  ++steps_;
  return true;
}

int PowerCutOps::CreateTemp(char* path_template) {
  if (!Step()) return -1;
  const int fd = FileOps::CreateTemp(path_template);
  // The path is read after the call, since the template is filled in by it.
  const std::string relative = Relative(path_template);
  if (fd < 0 || relative == "/") return fd;
  // Entries are only ever added to files_, so an id stays valid after its name is renamed over or
  // removed.
  files_.push_back({});
  const int id = static_cast<int>(files_.size() - 1);
  open_[fd] = id;
  names_[relative] = id;
  pending_[FolderOf(relative)].push_back({Kind::kLink, "", relative, id});
  return fd;
}

ssize_t PowerCutOps::Write(int fd, const void* data, size_t size) {
  if (!Step()) return -1;
  const ssize_t n = FileOps::Write(fd, data, size);
  const auto file = open_.find(fd);
  if (n > 0 && file != open_.end()) {
    // Only the n bytes accepted are recorded, so a short write stays exact. They go at the end of
    // the record, which relies on the file being written from front to back.
    files_[file->second].data.append(static_cast<const char*>(data), static_cast<size_t>(n));
  }
  return n;
}

ssize_t PowerCutOps::CopyRange(int from, off_t* offset, int to, size_t size) {
  if (!Step()) return -1;
  copy_asked_ += size;
  if (*offset > 0) copy_asked_within_ += size;
  // The call may advance *offset, so the starting point is saved for reading the copied bytes
  // back.
  const off_t start = *offset;
  const ssize_t n = FileOps::CopyRange(from, offset, to, size);
  const auto file = open_.find(to);
  if (n <= 0 || file == open_.end()) return n;
  copied_in_kernel_ += static_cast<uint64_t>(n);
  std::string& data = files_[file->second].data;
  const size_t end = data.size();
  data.resize(end + static_cast<size_t>(n));
  for (ssize_t done = 0; done < n;) {
    // pread leaves the position of `from` alone, and the loop covers short reads. A copy of 6
    // bytes at offset 2 of "..copied.." records "copied".
    const ssize_t got = pread(from, data.data() + end + done, static_cast<size_t>(n - done),
                              start + static_cast<off_t>(done));
    if (got <= 0) std::abort();  // the copy's source is gone: the record would lie
    done += got;
  }
  return n;
}

int PowerCutOps::Sync(int fd) {
  if (!Step()) return -1;
  // Nothing real to flush for: the cut is simulated.
  const auto file = open_.find(fd);
  if (file == open_.end()) return 0;
  File& synced = files_[file->second];
  synced.durable = synced.data.size();
  // A temporary file made durable is a whole version of the file it is for
  // (a set's switch may put it in place after the cut).
  for (const auto& [name, id] : names_) {
    // A file named "Base/Words.Dat.tmp-1" adds its content to the versions of "Base/Words.Dat",
    // before any rename has happened.
    const size_t mark = name.rfind(".tmp-");
    if (id == file->second && mark != std::string::npos) {
      versions_[name.substr(0, mark)].push_back(synced.data);
    }
  }
  return 0;
}

int PowerCutOps::Close(int fd) {
  // Frees a descriptor, changes nothing on disk: no step, and done even
  // after the cut so that the program leaks nothing.
  open_.erase(fd);
  return FileOps::Close(fd);
}

int PowerCutOps::Rename(const char* from, const char* to) {
  if (!Step()) return -1;
  const int result = FileOps::Rename(from, to);
  const std::string a = Relative(from), b = Relative(to);
  if (result != 0 || a == "/" || b == "/") return result;
  struct stat st;
  // The rename is already done, so the type is looked up under the new name.
  if (lstat(to, &st) == 0 && S_ISDIR(st.st_mode)) {
    RenameFolder(a, b);
    return result;
  }
  const auto moved = names_.find(a);
  if (moved == names_.end()) return result;
  const int id = moved->second;
  names_.erase(moved);
  // Only the current view changes. durable_names_ still points `to` at its former content, which
  // is what a cut brings back if this rename is lost.
  names_[b] = id;
  pending_[FolderOf(a)].push_back({Kind::kRename, a, b, id});
  versions_[b].push_back(files_[id].data);
  return result;
}

void PowerCutOps::RenameFolder(const std::string& from, const std::string& to) {
  // Below the folder, names and their durability belong to the folder
  // itself, not to its name: all are kept under the name it has now.
  names_ = MovedKeys(names_, from, to);
  durable_names_ = MovedKeys(durable_names_, from, to);
  std::set<std::string> folders;
  for (const std::string& folder : folders_) {
    // Folders below the renamed one move at once, but its own entry keeps the old name until the
    // parent is flushed.
    folders.insert(folder.starts_with(from + "/") ? Moved(folder, from, to) : folder);
  }
  folders_ = std::move(folders);
  std::map<std::string, std::vector<NameChange>> pending;
  for (auto& [folder, changes] : pending_) {
    // Changes waiting inside the folder are refiled under its new name, where a later SyncFolder
    // will look for them.
    std::vector<NameChange>& moved = pending[Moved(folder, from, to)];
    for (NameChange change : changes) {
      // The creation of the renamed folder keeps its old name, because replay must first create
      // "kept.tmp" and then rename it to "kept".
      if (change.kind != Kind::kFolderRename && change.kind != Kind::kFolder) {
        change.from = Moved(change.from, from, to);
        change.to = Moved(change.to, from, to);
      } else if (change.kind == Kind::kFolder && change.to.starts_with(from + "/")) {
        change.to = Moved(change.to, from, to);
      }
      moved.push_back(std::move(change));
    }
  }
  pending_ = std::move(pending);
  // The growing number records the order of folder renames across all parents, so that they can be
  // undone from the last to the first.
  pending_[FolderOf(from)].push_back({Kind::kFolderRename, from, to, folder_renames_++});
}

int PowerCutOps::SyncFolder(const char* folder) {
  if (!Step()) return -1;
  // The "/." makes normalising end the path with a slash. "Base" becomes "Base/" and FolderOf cuts
  // it back to "Base", while the root becomes "" instead of being taken for an outside path.
  std::string relative = Relative(std::string(folder) + "/.");
  if (relative == "/") return 0;
  relative = FolderOf(relative);
  // Order matters: a link followed by a rename must leave just the final name.
  for (const NameChange& change : pending_[relative]) {
    switch (change.kind) {
      case Kind::kLink:
        durable_names_[change.to] = change.id;
        break;
      case Kind::kRename:
        durable_names_.erase(change.from);
        durable_names_[change.to] = change.id;
        break;
      case Kind::kUnlink:
        durable_names_.erase(change.from);
        break;
      case Kind::kFolder:
        folders_.insert(change.to);
        break;
      case Kind::kFolderRename:
        // The new name becomes durable only if the old one was; a folder that never reached the
        // disk cannot appear through its rename.
        if (folders_.erase(change.from) != 0) folders_.insert(change.to);
        break;
    }
  }
  // Applied changes are dropped, or the next flush would replay them over newer ones.
  pending_.erase(relative);
  return 0;
}

int PowerCutOps::Unlink(const char* path) {
  if (!Step()) return -1;
  const int result = FileOps::Unlink(path);
  const std::string relative = Relative(path);
  if (result != 0 || relative == "/") return result;
  names_.erase(relative);
  // The file is removed from the current names at once, but the durable name stays until the
  // folder is flushed, so a cut may bring it back.
  pending_[FolderOf(relative)].push_back({Kind::kUnlink, relative, "", -1});
  return result;
}

int PowerCutOps::MakeFolder(const char* path, mode_t mode) {
  if (!Step()) return -1;
  const int result = FileOps::MakeFolder(path, mode);
  const std::string relative = Relative(path);
  if (result != 0 || relative == "/") return result;
  // The folder joins folders_ only when its parent is flushed. Until then a cut can lose it along
  // with files already flushed inside it.
  pending_[FolderOf(relative)].push_back({Kind::kFolder, "", relative, -1});
  return result;
}

std::string PowerCutOps::Surviving(const File& file, Damage damage, std::mt19937_64* random) {
  // Both ends are included: with nothing flushed, "new" may keep 0 to 3 bytes, and flushed bytes
  // are never cut.
  std::uniform_int_distribution<size_t> kept(file.durable, file.data.size());
  std::string bytes = file.data.substr(0, kept(*random));
  if (damage == Damage::kPrefix) return bytes;
  // Blocks as the file system lays them out, from the file's start: the
  // first one not flushed may hold flushed bytes, which stay.
  std::uniform_int_distribution<int> fate(0, 2);
  std::uniform_int_distribution<int> garbage(0, 255);
  // With 5000 bytes flushed and 9000 kept, the first block starts at 4096 but damage starts at
  // 5000. The ranges drawn for are 5000 to 8191 and 8192 to 8999.
  for (size_t block = file.durable / kBlockBytes * kBlockBytes; block < bytes.size();
       block += kBlockBytes) {
    const size_t from = std::max(block, file.durable);
    const size_t to = std::min(block + kBlockBytes, bytes.size());
    switch (fate(*random)) {
      case 0:  // as written
        break;
      case 1:
        std::fill(bytes.begin() + static_cast<ptrdiff_t>(from),
                  bytes.begin() + static_cast<ptrdiff_t>(to), '\0');
        break;
      default:
        for (size_t i = from; i < to; ++i) bytes[i] = static_cast<char>(garbage(*random));
        break;
    }
  }
  return bytes;
}

void PowerCutOps::LeaveAsAfterCut(std::mt19937_64* random, Damage damage) {
  // Names and folders are copied, so the draws leave the record itself unchanged.
  std::map<std::string, int> names = durable_names_;
  std::set<std::string> folders = folders_;
  std::bernoulli_distribution done(0.5);
  // Folder renames not done, by their order: what is recorded under the new
  // name lies under the old one.
  std::map<int, std::pair<std::string, std::string>> undone;
  for (const auto& [folder, changes] : pending_) {
    for (const NameChange& change : changes) {
      const bool happened = done(*random);
      if (change.kind == Kind::kFolderRename) {
        // A rename whose old folder is not there cannot have happened, whatever was drawn, so it
        // is treated as undone.
        if (happened && folders.erase(change.from) != 0) {
          folders.insert(change.to);
        } else {
          undone[change.id] = {change.to, change.from};
        }
        continue;
      }
      if (!happened) continue;
      switch (change.kind) {
        case Kind::kLink:
          names[change.to] = change.id;
          break;
        case Kind::kRename:
          // If the temporary file's creation was lost, its rename does nothing and the target
          // keeps its former content.
          if (names.count(change.from) == 0) break;
          names[change.to] = names[change.from];
          names.erase(change.from);
          break;
        case Kind::kUnlink:
          names.erase(change.from);
          break;
        case Kind::kFolder:
          folders.insert(change.to);
          break;
        case Kind::kFolderRename:
          break;
      }
    }
  }
  // Later renames are undone first. After a to b and b to c, files recorded under c must return to
  // b before they can return to a.
  for (auto rename = undone.rbegin(); rename != undone.rend(); ++rename) {
    const auto& [to, from] = rename->second;
    names = MovedKeys(names, to, from);
    std::set<std::string> moved;
    // The renamed folder itself is skipped because its entry still has the old name; only the
    // folders below it need moving.
    for (const std::string& f : folders)
      moved.insert(f.starts_with(to + "/") ? Moved(f, to, from) : f);
    folders = std::move(moved);
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(root_)) fs::remove_all(entry);
  // A folder stands when it and every folder above it do.
  auto stands = [&](const std::string& folder) {
    // For "a/b" this looks up "a/b" and then "a", and stops at the root.
    for (std::string f = folder; !f.empty(); f = FolderOf(f)) {
      if (folders.count(f) == 0) return false;
    }
    return true;
  };
  for (const std::string& folder : folders) {
    // create_directories also makes parents, so without the check a folder lost in the cut would
    // come back through its child.
    if (!folder.empty() && stands(folder)) fs::create_directories(root_ + "/" + folder);
  }
  for (const auto& [name, id] : names) {
    // A file is lost with its folder, even when its own bytes and name were flushed.
    if (!stands(FolderOf(name))) continue;
    const std::string bytes = Surviving(files_[static_cast<size_t>(id)], damage, random);
    std::ofstream out(root_ + "/" + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

}  // namespace besedka
