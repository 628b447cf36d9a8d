// The data folder a besedka-data command works on, and its files. Every
// failure is a Failure whose message names the file-system path concerned.
#ifndef BESEDKA_CLI_DATA_DATA_FOLDER_H_
#define BESEDKA_CLI_DATA_DATA_FOLDER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_files.h"
#include "formats/line_list.h"
#include "formats/line_list_file.h"
#include "store/real_disk.h"

namespace besedka {

// A line-list file as loaded: its rows and how it lay on disk.
struct DataFile {
  std::string name;  // the file name as spelt on disk ("Words.Dat"), UTF-8
  std::string path;  // its file-system path, UTF-8
  bool rtf = true;   // an RTF document on disk (false: plain text)
  uintmax_t bytes = 0;
  LineList rows;  // Windows-1251
};

// `path` for a message: without a leading "./".
std::string Shown(std::string_view path);

// Loads the line-list file at `path` (UTF-8), plain text read as `origin`
// says. Throws Failure when it does not exist, cannot be read, or is neither
// RTF nor text.
DataFile LoadLineListFile(const std::string& path, TextOrigin origin = TextOrigin::kDataFile);

// As LoadLineListFile, and for a file given on the command line: "-" reads
// standard input, and a file that is not a regular one (a pipe, <(...)) is
// read as a stream (ReadInputFile). `name` is then "standard input" or the
// path as given.
DataFile LoadLineListInput(const std::string& path, TextOrigin origin = TextOrigin::kDataFile);

// Replaces the file at `file.path` atomically with `file.rows`, as RTF or, when
// `file.rtf` is false, as plain text in Windows-1251 with CR LF. Throws Failure
// when it cannot; the old file is then as it was. A file put in place whose
// folder flush failed is saved, noted for TakeUnconfirmedSaves.
void SaveLineListFile(const DataFile& file);

// The files (file-system paths) that the saves of this process put in place
// since the last call without the disk confirming them: the flush of their
// folder failed, so a power cut may still bring the old version back. Each
// is named once. The command's change is made: the program says so and
// exits with 1, never inviting a run that would make the change again.
std::vector<std::string> TakeUnconfirmedSaves();
// Adds `path` to what TakeUnconfirmedSaves gives, for a save of its own.
void NoteUnconfirmedSave(const std::string& path);

// Replaces the files at the paths of `files` as one set (file_set.h), the
// switch kept in `folder`, whose lock the caller holds. Throws Failure when
// it cannot; the message says whether anything was changed.
void SaveLineListFiles(const std::string& folder, const std::vector<const DataFile*>& files);

// A folder holding Base/ (the program's working folder).
class DataFolder {
 public:
  // The folder to work on, chosen by ChooseDataFolder (options/). Throws
  // Failure when that folder or its Base/ is missing.
  static DataFolder Find(const std::optional<std::string>& dir);

  // `dir` as it is: throws Failure when it is not a folder holding Base/.
  static DataFolder At(const std::string& dir);

  const std::string& dir() const { return dir_; }
  const std::string& base() const { return base_; }

  // The path of the file of Base/ that the program names `name`, matched
  // without regard to letter case ("Words.Dat" finds "WORDS.DAT").
  std::string PathOf(std::string_view name) const;
  // True for a regular file (or a link to one), false when nothing bears
  // the name. Throws Failure saying what is there instead (a folder, a named
  // pipe, a link to nothing): such a file is neither read nor taken for missing.
  bool Has(std::string_view name) const;

  // LoadLineListFile(PathOf(name)).
  DataFile Load(std::string_view name) const;

  // Saves a file loaded by Load with SaveLineListFile, as RTF for the files
  // the program itself saves as RTF (the knowledge base, the pools, the log)
  // and in the form it had for the others. Throws Failure unless the
  // folder's lock is held (RequireLock).
  void Save(DataFile* file) const;

  // Saves several files of Base/ as Save does, as one set: whatever stops
  // the program meanwhile, the next program on the folder finds either all
  // of them as they were or all as saved. Throws Failure, having changed
  // nothing, when any cannot be written.
  void SaveTogether(const std::vector<DataFile*>& files) const;

  // Throws Failure when a DataLock on disk() could not take the folder's
  // lock: a command then changes nothing, rather than racing a running
  // Besedka for the same files.
  void RequireLock() const;

  // The names of the regular files in Base/, sorted, the program's own data
  // files first.
  std::vector<std::string> FileNames() const;

  // The program's disk on this folder: hold a DataLock on it around every
  // read-modify-write, so that a running Besedka waits for the command and
  // the command for it.
  Disk* disk() { return disk_.get(); }

 private:
  DataFolder(std::string dir, std::string base);
  // Sets `file->rtf` for the files the program itself saves as RTF.
  void ChooseForm(DataFile* file) const;

  std::string dir_;
  std::string base_;
  std::unique_ptr<RealDisk> disk_;
};

// True when `name` is one of the program's data files in Base/
// (kDataFileNames), without regard to letter case.
bool IsProgramFile(std::string_view name);

// `path` made absolute, for messages (as it is when that fails).
std::string AbsolutePath(const std::string& path);

bool IsFolder(const std::string& path);
bool IsRegularFile(const std::string& path);

// Windows-1251 for a command-line argument. Throws Failure, naming `what`,
// when the argument is not UTF-8 or holds a character the code page lacks.
std::string ArgumentToCp1251(const std::string& utf8, std::string_view what);

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_DATA_FOLDER_H_
