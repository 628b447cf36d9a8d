#include "store/file_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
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

// `path` as the journal keeps it: relative to the journal's folder when it
// lies in it (so that a data folder moved whole keeps a usable journal).
std::string Relative(const std::string& folder, const std::string& path) {
  const std::string prefix = folder + "/";
  return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

std::string Absolute(const std::string& folder, const std::string& kept) {
  return kept.starts_with('/') ? kept : folder + "/" + kept;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The renames a journal names, or false when it is not a whole journal.
bool ParseJournal(std::string_view text, std::vector<DurableTemp>* renames) {
  if (!text.starts_with(kJournalHeader) || !text.ends_with(kJournalEnd)) return false;
  text.remove_prefix(kJournalHeader.size());
  text.remove_suffix(kJournalEnd.size());
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == text.npos) return false;
    const std::string_view line = text.substr(0, end);
    const size_t tab = line.find('\t');
    if (tab == line.npos) return false;
    renames->push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
    text.remove_prefix(end + 1);
  }
  return true;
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
  // Names with a line break cannot be kept in the journal's lines.
  if (made.target.find_first_of("\t\n") != std::string::npos) {
    CurrentFileOps().Unlink(made.temp.c_str());
    return false;
  }
  made.temp = FromRoot(made.temp);
  made.target = FromRoot(made.target);
  files_.push_back(std::move(made));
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
  for (const DurableTemp& file : files_) {
    journal += Relative(folder_, file.temp) + "\t" + Relative(folder_, file.target) + "\n";
  }
  journal += kJournalEnd;
  // Atomic and durable: once it is there, the set counts as switched.
  if (!WriteFileAtomically(JournalPath(folder_), journal)) return false;
  committed_ = true;
  if (begun != nullptr) *begun = true;
  return Switch(files_) && RemoveJournal(folder_);
}

bool FinishInterruptedSwitch(const std::string& folder) {
  const std::string path = JournalPath(folder);
  std::string text;
  if (!ReadWholeFile(path, &text)) return true;
  std::vector<DurableTemp> renames;
  // Written atomically, a journal is whole or absent; anything else is not ours.
  if (!ParseJournal(text, &renames)) return RemoveJournal(folder);
  for (DurableTemp& file : renames) {
    file.temp = Absolute(folder, file.temp);
    file.target = Absolute(folder, file.target);
  }
  return Switch(renames) && RemoveJournal(folder);
}

}  // namespace besedka
