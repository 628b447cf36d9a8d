// backup and restore: the whole data folder as one text file, and back.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "cli/data/backup_text.h"
#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/heap.h"
#include "cli/data/keep_old_files.h"
#include "cli/data/knowledge_rows.h"
#include "cli/data/progress.h"
#include "cli/data/text_input.h"
#include "engine/data_files.h"
#include "options/data_folder.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/path.h"
#include "store/disk.h"
#include "store/kept_copy.h"

namespace besedka {
namespace {

std::string Now(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

void MakeFolderOrFail(const std::string& path) {
  if (IsFolder(path)) return;
  if (!MakeFolder(path)) throw Failure{Fill(Tr("Cannot create the folder %1"), {Shown(path)})};
}

// Makes `path` and the folders above it.
void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string above = path.substr(0, slash);
    if (!IsFolder(above)) MakeFolderOrFail(above);
  }
  MakeFolderOrFail(path);
}

std::string ReadOrFail(const std::string& path) {
  if (!IsRegularFile(path)) throw Failure{Fill(Tr("%1 does not exist"), {Shown(path)})};
  std::string bytes;
  ReserveHeapForFile(path);
  if (!ReadWholeFile(path, &bytes)) throw Failure{Fill(Tr("Cannot read %1"), {Shown(path)})};
  return bytes;
}

void WriteOrFail(const std::string& path, std::string_view bytes, std::string_view done) {
  if (WriteFileAtomically(path, bytes) != WriteResult::kDone) {
    throw Failure{Fill(Tr("Cannot write %1"), {Shown(path)}) + std::string(done)};
  }
}

std::string FileCount(size_t files) {
  return Fill(TrN("%1 file", "%1 files", files), {std::to_string(files)});
}

std::string RowCount(size_t rows) {
  return Fill(TrN("%1 row", "%1 rows", rows), {std::to_string(rows)});
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

int BackupCommand(const Invocation& call) {
  const std::string& target = call.args[0];
  const bool to_stdout = IsStandardStream(target);
  if (IsFolder(target)) {
    throw Failure{Fill(Tr("%1 is a folder; give a file name for the backup"), {target})};
  }
  if (!to_stdout && IsRegularFile(target) && !call.force) {
    throw Failure{Fill(Tr("%1 exists; give --force to replace it"), {target})};
  }
  DataFolder folder = DataFolder::Find(call.dir);
  std::vector<BackupSection> sections;
  size_t rows = 0;
  std::optional<Progress> progress;
  {
    // One moment's data: no turn of a running Besedka half-way through.
    DataLock lock(folder.disk());
    // A backup that silently leaves out a data file is worse than none.
    for (std::string_view name : kDataFileNames) {
      const std::string path = folder.PathOf(name);
      struct stat st;
      if (lstat(path.c_str(), &st) == 0 && !IsRegularFile(path)) {
        throw Failure{
            Fill(Tr("%1 is not a file that can be read (%2); no backup was made"),
                 {Shown(path), S_ISLNK(st.st_mode) && !Exists(path) ? Tr("a link to nothing")
                                                                    : Tr("not a regular file")})};
      }
    }
    // Base/'s files, and the exchange file when there is one: section
    // names and paths.
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : folder.FileNames()) {
      files.emplace_back("Base/" + name, folder.PathOf(name));
    }
    const std::string exchange = ResolvePath(kExchangeFile, folder.dir());
    if (IsRegularFile(exchange)) files.emplace_back(std::string(kExchangeFileUnix), exchange);
    // Files, as the report counts them; worth a bar by their size.
    uintmax_t bytes = 0;
    for (const auto& [name, path] : files) {
      struct stat st;
      if (stat(path.c_str(), &st) == 0) bytes += static_cast<uintmax_t>(st.st_size);
    }
    progress.emplace(ProgressWanted(call.quiet, bytes >= kBytesWorthABar), files.size(),
                     TrN("%1/%2 file", "%1/%2 files", files.size()));
    for (const auto& [name, path] : files) {
      progress->Show(sections.size());
      DataFile file = LoadLineListFile(path);
      rows += file.rows.Count();
      sections.push_back({name, file.rtf, std::move(file.rows)});
    }
    progress->Show(sections.size());
    progress->Stage(Tr("saving"));
  }
  // The file's own comments stay English: a backup is read on any machine.
  std::string text = WriteBackupText(sections, "Made from " + AbsolutePath(folder.dir()) + " on " +
                                                   Now("%Y-%m-%d %H:%M:%S") + ".");
  if (to_stdout) {
    // Standard output carries the backup itself; the summary goes aside.
    Print(ForStandardOutput(std::move(text)));
    progress->Done();
    std::fprintf(
        stderr, "%s\n",
        Fill(Tr("Saved %1 (%2) to standard output"), {FileCount(sections.size()), RowCount(rows)})
            .c_str());
    return kDone;
  }
  // A backup killed while writing left its temporary file beside the
  // target, a copy of everything: it goes now (a link is written through,
  // so its temporary file lies beside the file it names).
  std::string file = target;
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ResolveOwnLink(target, &file);
  RemoveUnfinishedWrites(FolderOfPath(file), 0, file.substr(file.rfind('/') + 1));
  // Private: it holds everything the user ever said.
  const WriteResult written = WritePrivateFileAtomically(target, text);
  if (written == WriteResult::kFailed) throw Failure{Fill(Tr("Cannot write %1"), {Shown(target)})};
  if (written == WriteResult::kUnconfirmed) NoteUnconfirmedSave(target);
  progress->Done();
  Print(Fill(Tr("Saved %1 (%2) to %3"), {FileCount(sections.size()), RowCount(rows), target}) +
        "\n");
  return kDone;
}

int RestoreCommand(const Invocation& call) {
  const std::string& source = call.args[0];
  // Reading the backup is most of the work: the bar shows it, then counts
  // files, as the report does. The text goes once read: the rows are kept.
  // A file's size is known before it is read, a pipe's only after.
  std::optional<Progress> progress;
  const auto start_progress = [&](uintmax_t bytes) {
    progress.emplace(ProgressWanted(call.quiet, bytes >= kBytesWorthABar), 0, "");
    progress->Reading(0, Tr("reading the backup"));
  };
  struct stat st;
  if (!IsStandardStream(source) && stat(source.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    start_progress(static_cast<uintmax_t>(st.st_size));
  }
  const std::vector<BackupSection> sections = [&] {
    const std::string text = ReadInputFile(source, kLongestRowLine);
    if (!progress) start_progress(text.size());
    return ReadBackupText(
        text, [&](double share) { progress->Reading(share, Tr("reading the backup")); });
  }();
  progress->Begin(sections.size(), TrN("%1/%2 file", "%1/%2 files", sections.size()));
  if (sections.empty()) {
    throw Failure{
        Fill(Tr("%1 holds no files"), {IsStandardStream(source) ? Tr("standard input") : source})};
  }

  // Into the folder the other commands would use, made when it is missing:
  // restoring is how a new machine gets its data.
  const std::string dir = ChooseDataFolder(call.dir).dir;
  std::string base = ResolvePath("Base", dir);
  std::vector<std::string> old_files;
  if (IsFolder(base)) old_files = DataFolder::At(dir).FileNames();
  // A dry run refuses what the command would refuse.
  if (!old_files.empty() && !call.force) {
    throw Failure{Fill(Tr("%1 already holds data (%2); nothing was changed. Give --force to "
                          "restore over it: the old files are then kept in a folder "
                          "Base.bak-<date>-<time> beside it"),
                       {Shown(base), FileCount(old_files.size())})};
  }
  if (call.dry_run) {
    std::string out;
    for (const BackupSection& section : sections) {
      out += Fill(Tr("Would restore %1 (%2 rows)"),
                  {Shown(ResolvePath(Utf8ToCp1251(section.name).text, dir)),
                   std::to_string(section.rows.Count())}) +
             "\n";
    }
    if (!old_files.empty()) {
      out += Fill(Tr("The old files of %1 would be kept first"), {Shown(base)}) + "\n";
    }
    Print(out);
    return kDone;
  }
  MakeFolders(base);
  DataFolder folder = DataFolder::At(dir);
  std::string out;
  std::string kept_line;
  {
    DataLock lock(folder.disk());
    folder.RequireLock();
    // Read under the lock: what a running Besedka saved up to now is kept.
    old_files = folder.FileNames();
    // The new files of Base/ the backup brings are noted, for undo to take away.
    std::vector<std::string> changed = old_files;
    for (const BackupSection& section : sections) {
      const std::string name = Utf8ToCp1251(section.name).text;
      if (name.starts_with("Base/") && name.find('/', 5) == std::string::npos) {
        changed.push_back(section.name.substr(5));
      }
    }
    if (!old_files.empty()) {
      const std::string keep =
          KeepOldFiles(folder, Tr("; nothing was restored"), {call.command_line, changed});
      kept_line = Fill(Tr("The old files of %1 are kept in %2 ('besedka-data undo' puts them "
                          "back)"),
                       {Shown(folder.base()), Shown(keep)}) +
                  "\n";
    }
    // The new files replace the old as one set: a restore cut off at any
    // moment leaves the old data whole or the backup's whole.
    std::vector<DataFile> files;
    files.reserve(sections.size());
    for (const BackupSection& section : sections) {
      progress->Show(files.size());
      const std::string path = ResolvePath(Utf8ToCp1251(section.name).text, folder.dir());
      MakeFolders(path.substr(0, path.rfind('/')));
      if (section.name == kExchangeFileUnix && IsRegularFile(path)) {
        WriteOrFail(path + ".bak-" + Now("%Y%m%d-%H%M%S"), ReadOrFail(path),
                    Tr("; nothing was restored"));
      }
      files.push_back(DataFile{section.name, path, section.rtf, 0, LineList(section.rows)});
    }
    std::vector<const DataFile*> set;
    for (const DataFile& file : files) set.push_back(&file);
    progress->Show(files.size());
    progress->Stage(Tr("saving"));
    SaveLineListFiles(folder.base(), set);
    progress->Done();
    for (size_t i = 0; i < files.size(); ++i) {
      out +=
          Fill(Tr("Restored %1 (%2)"), {Shown(files[i].path), RowCount(sections[i].rows.Count())}) +
          "\n";
    }
    ForgetOldKeptCopies(folder.dir(), call.keep);
  }
  for (const std::string& name : old_files) {
    bool restored = false;
    for (const BackupSection& section : sections) {
      restored |=
          FoldCase(Utf8ToCp1251(section.name).text) == FoldCase(Utf8ToCp1251("Base/" + name).text);
    }
    if (!restored) {
      out +=
          Fill(Tr("Left as it was: %1 (not in the backup)"), {Shown(folder.base() + "/" + name)}) +
          "\n";
    }
  }
  Print(out + kept_line);
  return kDone;
}

}  // namespace besedka
