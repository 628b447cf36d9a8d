#include "store/file_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <set>

#include "platform/file_ops.h"

namespace besedka {
namespace {

constexpr std::string_view kJournalHeader = "besedka file set 1\n";
constexpr std::string_view kJournalEnd = "end\n";

// `path` from the root, so that the journal means the same files to a
// program started in another folder.
std::string FromRoot(const std::string& path) {
  if (path.starts_with('/')) return path;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  std::string from_root = cwd;
  std::string_view rest = path;
  while (rest.starts_with("./")) rest.remove_prefix(2);
  return from_root + "/" + std::string(rest);
}

std::string JournalPath(const std::string& folder) {
  return folder + "/" + std::string(kSwitchJournalName);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A name that stays inside the folder it is looked up in.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == name.npos;
}

// A temporary file that WriteDurableTemp made beside `name`.
bool IsTempOf(std::string_view temp, std::string_view name) {
  std::string_view stem;
  return IsTemporaryName(temp, &stem) && stem == name;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A journal line is "TEMP<tab>NAME": NAME a file in the journal's folder, or
// "../D/NAME" in the exchange folder beside it (a restore puts the exchange
// file back with the data files); TEMP the temporary file beside the file
// NAME is (through a link, the file the link names). Nothing else is ever
// renamed: a journal planted by somebody else can only put our own kind of
// temporary file in place of one of these files, which its planter could
// have written anyway.
constexpr std::string_view kExchangeFolderName = "D";
constexpr std::string_view kExchangeFolder = "../D/";  // as a journal names it

enum class Journal { kWhole, kTorn, kRefused };

Journal ParseJournal(const std::string& folder, std::string_view text,
                     std::vector<DurableTemp>* renames) {
  if (!text.starts_with(kJournalHeader) || !text.ends_with(kJournalEnd)) return Journal::kTorn;
  text.remove_prefix(kJournalHeader.size());
  text.remove_suffix(kJournalEnd.size());
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == text.npos) return Journal::kTorn;
    const std::string_view line = text.substr(0, end);
    const size_t tab = line.find('\t');
    if (tab == line.npos) return Journal::kTorn;
    const std::string_view temp = line.substr(0, tab);
    std::string_view name = line.substr(tab + 1);
    std::string target = folder + "/";
    struct stat st;
    if (name.starts_with(kExchangeFolder)) {
      name.remove_prefix(kExchangeFolder.size());
      target = FolderOfPath(folder) + "/" + std::string(kExchangeFolderName);
      // The exchange folder itself, not a link to somewhere else.
      if (lstat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Journal::kRefused;
      target += "/";
    }
    if (!IsPlainName(name) || !IsPlainName(temp)) return Journal::kRefused;
    target += name;
    if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
        !ResolveOwnLink(target, &target)) {
      return Journal::kRefused;
    }
    if (!IsTempOf(temp, NameOf(target))) return Journal::kRefused;
    renames->push_back({FolderOfPath(target) + "/" + std::string(temp), std::move(target)});
    text.remove_prefix(end + 1);
  }
  return Journal::kWhole;
}

// Renames each temporary file still there to its place, then flushes every
// folder touched. Idempotent: a rename done before left no temporary file.
bool Switch(const std::vector<DurableTemp>& renames) {
  bool ok = true;
  std::set<std::string> folders;
  for (const DurableTemp& file : renames) {
    folders.insert(FolderOfPath(file.target));
    if (!Exists(file.temp)) continue;
    ok &= CurrentFileOps().Rename(file.temp.c_str(), file.target.c_str()) == 0;
  }
  for (const std::string& folder : folders) ok &= SyncFolder(folder);
  return ok;
}

// Removes the journal once everything it names is durable in place.
bool RemoveJournal(const std::string& folder) {
  return CurrentFileOps().Unlink(JournalPath(folder).c_str()) == 0 && SyncFolder(folder);
}

}  // namespace

FileSet::FileSet(std::string folder) : folder_(FromRoot(folder)) {}

FileSet::~FileSet() {
  if (committed_) return;
  for (const DurableTemp& file : files_) CurrentFileOps().Unlink(file.temp.c_str());
}

bool FileSet::Add(const std::string& path, std::string_view bytes, int mode) {
  bool given = false;
  DurableTemp made;
  const bool ok = WriteDurableTemp(
      path,
      [&](FilePart* part) {
        if (given) return false;
        given = true;
        part->bytes = bytes;
        return true;
      },
      &made, nullptr, mode);
  if (!ok) return false;
  // The journal names the file by its name in the folder and the temporary
  // file by its name beside the file that name leads to (see ParseJournal):
  // a file elsewhere, or a name with a line break, cannot be kept there.
  std::string name = NameOf(path);
  const std::string in = FromRoot(FolderOfPath(path));
  if (in == FolderOfPath(folder_) + "/" + std::string(kExchangeFolderName)) {
    name = std::string(kExchangeFolder) + name;
  } else if (in != folder_) {
    name.clear();
  }
  if (name.empty() || (name + NameOf(made.temp)).find_first_of("\t\n") != std::string::npos) {
    CurrentFileOps().Unlink(made.temp.c_str());
    return false;
  }
  made.temp = FromRoot(made.temp);
  made.target = FromRoot(made.target);
  files_.push_back(std::move(made));
  names_.push_back(name);
  return true;
}

bool FileSet::Commit(bool* begun) {
  if (begun != nullptr) *begun = false;
  // The temporary files' names must be durable before the journal that
  // names them: one flush of each folder they lie in.
  std::set<std::string> folders;
  for (const DurableTemp& file : files_) folders.insert(FolderOfPath(file.temp));
  for (const std::string& folder : folders) {
    if (!SyncFolder(folder)) return false;
  }
  std::string journal(kJournalHeader);
  for (size_t i = 0; i < files_.size(); ++i) {
    journal += NameOf(files_[i].temp) + "\t" + names_[i] + "\n";
  }
  journal += kJournalEnd;
  // Atomic and durable: once it is there, the set counts as switched. One
  // in place whose folder flush failed is there all the same; the flushes
  // of the switch below make it durable or fail.
  if (WriteFileAtomically(JournalPath(folder_), journal) == WriteResult::kFailed) return false;
  committed_ = true;
  if (begun != nullptr) *begun = true;
  return Switch(files_) && RemoveJournal(folder_);
}

bool FinishInterruptedSwitch(const std::string& folder) {
  const std::string path = JournalPath(folder);
  std::string text;
  if (!ReadWholeFile(path, &text)) return true;
  std::vector<DurableTemp> renames;
  switch (ParseJournal(FromRoot(folder), text, &renames)) {
    case Journal::kWhole:
      return Switch(renames) && RemoveJournal(folder);
    case Journal::kTorn:
      // Written atomically, a journal of ours is whole or absent.
      return RemoveJournal(folder);
    case Journal::kRefused:
      break;
  }
  // Left for its owner to see; its temporary files go as any leftovers.
  std::fprintf(stderr, "besedka: %s names files outside its folder; nothing was renamed\n",
               path.c_str());
  return false;
}

}  // namespace besedka
