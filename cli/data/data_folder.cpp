/*
 * Turns command-line paths and the names of files in Base/ into rows in memory, and writes changed
 * rows back. DataFolder settles which folder is meant and resolves names inside it, then hands
 * loading and saving to the free functions, which work on any path. A DataFile travels the whole
 * way, carrying its path and its RTF or plain form from the load to the save. A change through
 * DataFolder takes a DataLock on disk() first, then loads, edits and saves under it; the saves
 * refuse to run without the lock. Saves the disk did not confirm gather in one process-wide list
 * until TakeUnconfirmedSaves empties it.
 */
#include "cli/data/data_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "cli/data/data_command.h"
#include "cli/data/heap.h"
#include "cli/data/text_input.h"
#include "engine/data_files.h"
#include "formats/line_list_file.h"
#include "formats/rtf.h"
#include "formats/rtf_file.h"
#include "options/data_folder.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "platform/file_io.h"
#include "platform/folder_lock.h"
#include "platform/path.h"
#include "store/file_set.h"

namespace besedka {

namespace {

// The position of `name` among the program's files, or their count.
size_t ProgramFileRank(const std::string& name) {
  std::string folded = name;
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // above 127 become where char is signed.
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (size_t i = 0; i < kDataFileNames.size(); ++i) {
    std::string known(kDataFileNames[i]);
    std::transform(known.begin(), known.end(), known.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (known == folded) return i;
  }
  // The count serves as "not found": it is one past the last valid rank, so IsProgramFile tests
  // against it and FileNames sorts such names last.
  return kDataFileNames.size();
}

}  // namespace

bool IsProgramFile(std::string_view name) {
  return ProgramFileRank(std::string(name)) < kDataFileNames.size();
}

std::string AbsolutePath(const std::string& path) {
  // Given a null buffer, realpath allocates the result itself, so it has to be freed here once
  // copied. It also resolves symbolic links, and fails for a path that does not exist.
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string absolute = real;
  std::free(real);
  return absolute;
}

// stat follows links, so a link to a folder counts as one; any stat failure, a missing path
// included, gives false.
bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Repeated prefixes go too: "././a.txt" becomes "a.txt", while "../a.txt" stays whole.
std::string Shown(std::string_view path) {
  while (path.starts_with("./")) path.remove_prefix(2);
  return std::string(path);
}

DataFile LoadLineListFile(const std::string& path, TextOrigin origin) {
  DataFile file;
  file.path = path;
  // The part after the last slash, or the whole path when it has none: "x/Base/W1.Dat" gives
  // "W1.Dat". ChooseForm later matches on this name.
  file.name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  struct stat st;
  // Missing files and folders are sorted out before reading, so that each gets its own message
  // instead of the general "Cannot read".
  if (stat(path.c_str(), &st) != 0) throw Failure{Fill(Tr("%1 does not exist"), {Shown(path)})};
  if (S_ISDIR(st.st_mode)) throw Failure{Fill(Tr("%1 is a folder, not a file"), {Shown(path)})};
  ReserveHeapForFiles(static_cast<uintmax_t>(st.st_size));
  // An RTF file a piece at a time; plain text whole, as its decoding needs.
  std::string bytes;
  const RtfFileRead read = ReadRtfFile(path, &bytes, &file.rows, &st);
  if (read == RtfFileRead::kCannotOpen) throw Failure{Fill(Tr("Cannot read %1"), {Shown(path)})};
  file.rtf = read == RtfFileRead::kRows;
  // The size comes from stat for RTF, whose rows were filled piece by piece, and from the buffer
  // for plain text, which was read whole.
  file.bytes = file.rtf ? static_cast<uintmax_t>(st.st_size) : bytes.size();
  Unreadable why;
  // Rows already read from RTF skip this step; only the other outcome leaves its content in
  // `bytes` to be decoded.
  if (!file.rtf && !DecodeLineList(bytes, &file.rows, &why, origin)) {
    throw Failure{Fill(Tr("%1 is neither RTF nor text that can be read (%2)"),
                       {Shown(path), DescribeUnreadable(why)})};
  }
  return file;
}

DataFile LoadLineListInput(const std::string& path, TextOrigin origin) {
  struct stat st;
  // A path that stat cannot find also goes to LoadLineListFile, as do folders, so their errors
  // read the same for both functions. The order of the tests keeps st from being read after a
  // failed stat.
  if (!IsStandardStream(path) &&
      (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
    return LoadLineListFile(path, origin);
  }
  // A pipe or <(...): read as it comes, then taken apart whole.
  DataFile file;
  file.path = path;
  file.name = IsStandardStream(path) ? Tr("standard input") : Shown(path);
  // A stream has no size known beforehand, so the bound is on each line: 1 << 20, or 1048576
  // bytes.
  const std::string bytes = ReadInputFile(path, kLongestRowLine);
  file.rtf = IsRtf(bytes);
  file.bytes = bytes.size();
  Unreadable why;
  if (!DecodeLineList(bytes, &file.rows, &why, origin)) {
    throw Failure{Fill(Tr("%1 is neither RTF nor text that can be read (%2)"),
                       {file.name, DescribeUnreadable(why)})};
  }
  return file;
}

namespace {

std::string BytesOf(const DataFile& file) {
  std::string bytes;
  if (file.rtf) {
    WriteRtf(file.rows, &bytes);
  } else {
    EncodePlainText(file.rows, &bytes);
  }
  return bytes;
}

// A function-local static, created on first use and shared by single-file saves and by callers of
// NoteUnconfirmedSave.
std::vector<std::string>& UnconfirmedSaves() {
  static std::vector<std::string> paths;
  return paths;
}

}  // namespace

std::vector<std::string> TakeUnconfirmedSaves() {
  std::vector<std::string> paths;
  // Swapping with an empty vector hands over the list and clears it in one step, so no path is
  // reported by two calls.
  paths.swap(UnconfirmedSaves());
  return paths;
}

void NoteUnconfirmedSave(const std::string& path) { UnconfirmedSaves().push_back(path); }

void SaveLineListFile(const DataFile& file) {
  const WriteResult result = WriteFileAtomically(file.path, BytesOf(file));
  if (result == WriteResult::kFailed) {
    throw Failure{Fill(Tr("Cannot write %1; it is as it was"), {Shown(file.path)})};
  }
  // Not a Failure: the new file is already in place, and an error here would suggest that the
  // change has to be made again.
  if (result == WriteResult::kUnconfirmed) NoteUnconfirmedSave(file.path);
}

void SaveLineListFiles(const std::string& folder, const std::vector<const DataFile*>& files) {
  FileSet set(folder);
  for (const DataFile* file : files) {
    // Every file is encoded and added before Commit, so a failure here can still say that nothing
    // was changed.
    if (!set.Add(file->path, BytesOf(*file))) {
      throw Failure{Fill(Tr("Cannot write %1; nothing was changed"), {Shown(file->path)})};
    }
  }
  // Tells apart the two ways Commit can fail: before the switch began, when the old files all
  // stand, and after it, when the switch is left for the next program to complete.
  bool begun = false;
  if (!set.Commit(&begun)) {
    if (!begun) {
      throw Failure{Fill(Tr("Cannot write to %1; nothing was changed"), {Shown(folder)})};
    }
    throw Failure{Fill(Tr("Cannot put the new files in place in %1; the next program to use the "
                          "folder finishes it"),
                       {Shown(folder)})};
  }
}

// The disk is built from the member dir_, not from the parameter `dir`, which has been moved from
// by then. This relies on dir_ being declared before disk_.
DataFolder::DataFolder(std::string dir, std::string base)
    : dir_(std::move(dir)), base_(std::move(base)), disk_(std::make_unique<RealDisk>(dir_)) {}

DataFolder DataFolder::At(const std::string& dir) {
  if (!IsFolder(dir)) throw Failure{Fill(Tr("There is no folder %1"), {dir})};
  std::string base = ResolvePath("Base", dir);
  if (!IsFolder(base)) {
    throw Failure{Fill(
        Tr("%1 holds no Base folder (give the folder that holds Base/, not Base/ itself)"), {dir})};
  }
  return DataFolder(dir, std::move(base));
}

DataFolder DataFolder::Find(const std::optional<std::string>& dir) {
  const DataFolderChoice choice = ChooseDataFolder(dir);
  // A folder the user named is reported as named; the user's own folder is
  // the last place looked, after the current folder.
  if (choice.by != FolderChosenBy::kUserFolder || HoldsBase(choice.dir)) return At(choice.dir);
  const std::string& user = choice.dir;
  throw Failure{Fill(Tr("Neither the current folder nor %1 holds a Base folder; give the folder "
                        "that holds Base/ with --dir DIR"),
                     {user})};
}

std::string DataFolder::PathOf(std::string_view name) const {
  // ResolvePath gets the name in Windows-1251, hence the conversion from UTF-8. Characters the
  // code page lacks are not reported here; ArgumentToCp1251 is the one that refuses them.
  return ResolvePath(Utf8ToCp1251(name).text, base_);
}

bool DataFolder::Has(std::string_view name) const {
  const std::string path = PathOf(name);
  if (IsRegularFile(path)) return true;
  struct stat st;
  // lstat looks at the link itself, so a dangling link is still found here, though the stat inside
  // IsRegularFile failed on it. Only when lstat fails too is the file taken as missing.
  if (lstat(path.c_str(), &st) != 0) return false;
  throw Failure{Fill(Tr("%1 is not a file that can be read (%2)"),
                     {Shown(path), S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0
                                       ? Tr("a link to nothing")
                                       : Tr("not a regular file")})};
}

DataFile DataFolder::Load(std::string_view name) const { return LoadLineListFile(PathOf(name)); }

void DataFolder::RequireLock() const {
  // How the last wait ended is asked only when the lock is not held, to give a timeout its own
  // message; every other cause gets the one below.
  if (!disk_->DataLocked() && LastLockWaitEnd() == LockWaitEnd::kTimedOut) {
    throw Failure{Fill(Tr("Gave up waiting: another program still holds the lock of %1; "
                          "nothing was changed"),
                       {Shown(base_)})};
  }
  if (!disk_->DataLocked()) {
    throw Failure{Fill(Tr("Cannot lock %1 against a running Besedka (a folder that cannot be "
                          "listed, or a file system without locks); nothing was changed"),
                       {Shown(base_)})};
  }
}

// Only ever sets the flag: a file not listed here keeps the form it was loaded with. Comparing
// ranks rather than names makes letter case irrelevant.
void DataFolder::ChooseForm(DataFile* file) const {
  for (std::string_view saved_as_rtf :
       {kKnowledgeBaseName, kQuestionPoolName, kStatementPoolName, kConversationLogName}) {
    if (ProgramFileRank(file->name) == ProgramFileRank(std::string(saved_as_rtf))) file->rtf = true;
  }
}

void DataFolder::Save(DataFile* file) const {
  RequireLock();
  ChooseForm(file);
  SaveLineListFile(*file);
}

void DataFolder::SaveTogether(const std::vector<DataFile*>& files) const {
  RequireLock();
  std::vector<const DataFile*> set;
  for (DataFile* file : files) {
    // Changes the caller's DataFile, which is why the saves take a pointer that is not const.
    ChooseForm(file);
    set.push_back(file);
  }
  SaveLineListFiles(base_, set);
}

std::vector<std::string> DataFolder::FileNames() const {
  std::vector<std::string> names;
  DIR* d = opendir(base_.c_str());
  if (d == nullptr) throw Failure{Fill(Tr("Cannot read the folder %1"), {Shown(base_)})};
  while (dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name == kSwitchJournalName) continue;  // the bookkeeping of a set being saved
    // This also drops "." and "..", which readdir returns as well.
    if (IsRegularFile(base_ + "/" + name)) names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const size_t ra = ProgramFileRank(a);
    const size_t rb = ProgramFileRank(b);
    // Files outside the program's list share one rank, so they fall back to byte order among
    // themselves, as do two spellings of one program file.
    return ra != rb ? ra < rb : a < b;
  });
  return names;
}

// The message promises that nothing was changed, so a command has to convert its arguments before
// its first save.
std::string ArgumentToCp1251(const std::string& utf8, std::string_view what) {
  Utf8Conversion converted = Utf8ToCp1251(utf8);
  if (converted.invalid_utf8) throw Failure{Fill(Tr("%1 is not UTF-8 text"), {what})};
  if (!converted.rejected.empty()) {
    throw Failure{Fill(Tr("Windows-1251 cannot hold %1 in %2; nothing was changed"),
                       {DescribeCharacters(converted.rejected), what})};
  }
  return converted.text;
}

}  // namespace besedka
