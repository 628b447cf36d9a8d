// show and import: a line-list file for ordinary text tools, and back.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/heap.h"
#include "cli/data/json_rows.h"
#include "cli/data/keep_old_files.h"
#include "cli/data/progress.h"
#include "cli/data/text_input.h"
#include "conversation/input_rule.h"
#include "formats/line_list_file.h"
#include "formats/rtf.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "platform/file_io.h"
#include "store/file_set.h"
#include "store/kept_copy.h"

namespace besedka {
namespace {

std::string ReadFileOrFail(const std::string& path) {
  std::string bytes;
  ReserveHeapForFile(path);
  if (!ReadWholeFile(path, &bytes)) throw Failure{Fill(Tr("Cannot open file %1"), {path})};
  return bytes;
}

bool IsBaseFolderName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "base";
}

// The data folder whose Base/ holds the file `target`, if any: as the user
// spelt it when the path names Base, else made absolute.
std::optional<std::string> DataFolderOf(const std::string& target) {
  std::string folder = FolderOfPath(target);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (IsBaseFolderName(folder.substr(folder.rfind('/') + 1))) return FolderOfPath(folder);
  const std::string absolute = AbsolutePath(folder);
  const size_t slash = absolute.rfind('/');
  if (slash == std::string::npos || slash == 0) return std::nullopt;
  if (!IsBaseFolderName(absolute.substr(slash + 1))) return std::nullopt;
  return absolute.substr(0, slash);
}

// Keeps what `target` holds before an import replaces it: a file of Base/
// among the data folder's kept copies, for undo; another one beside it as
// FILE.bak-<date>-<time>. Returns where, or "" for a new file elsewhere.
std::string KeepBeforeImport(const std::string& target, const Invocation& call) {
  if (const std::optional<std::string> dir = DataFolderOf(target)) {
    const DataFolder data = DataFolder::At(*dir);
    return KeepOldFiles(data, Tr("; nothing was saved"),
                        {call.command_line, {target.substr(target.rfind('/') + 1)}});
  }
  if (!IsRegularFile(target)) return "";
  const std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = target + ".bak-" + stamp;
  std::string keep = stem;
  for (int n = 2; IsRegularFile(keep) || IsFolder(keep); ++n) keep = stem + "-" + std::to_string(n);
  if (WriteFileAtomically(keep, ReadFileOrFail(target)) != WriteResult::kDone) {
    throw Failure{Fill(Tr("Cannot write %1"), {keep}) + Tr("; nothing was saved")};
  }
  return keep;
}

std::string KeptImportLine(const std::string& kept) {
  if (kept.empty()) return "";
  if (IsKeptFolderName(kept.substr(kept.rfind('/') + 1))) return KeptLine(kept);
  return Fill(Tr("The old file is kept as %1"), {kept}) + "\n";
}

}  // namespace

int ShowCommand(const Invocation& call) {
  const std::string bytes =
      ReadInputFile(call.args[0], kLongestRowLine, TrLater("Cannot open file %1"));
  LineList rows;
  Unreadable why;
  if (!DecodeLineList(bytes, &rows, &why)) {
    throw Failure{Fill(Tr("Failed to Load Stream (%1)"), {DescribeUnreadable(why)})};
  }
  std::string out;
  for (std::string_view row : rows) {
    out += Cp1251ToUtf8(row);
    out += '\n';
  }
  Print(ForStandardOutput(std::move(out)));
  return kDone;
}

int ImportCommand(const Invocation& call) {
  const std::string& text_path = call.args[0];
  const std::string& target = call.args[1];
  const std::string bytes =
      ReadInputFile(text_path, kLongestRowLine, TrLater("Cannot open file %1"));
  if (IsRtf(bytes)) {
    // Its RTF source would become rows of the target.
    throw Failure{Fill(Tr("%1 is an RTF document, not text; turn it into text with "
                          "'besedka-data show' first"),
                       {text_path})};
  }
  // Taking the text apart is most of the work: the bar shows it, then
  // counts the rows, as the report does.
  Progress progress(ProgressWanted(call.quiet, bytes.size() >= kBytesWorthABar), 0, "");
  progress.Reading(0, Tr("reading the text"));
  std::vector<std::string> rows;
  if (call.json) {
    try {
      rows = RowsFromJsonLines(
          bytes, [&](double share) { progress.Reading(share, Tr("reading the text")); });
    } catch (Failure& failure) {
      failure.message += Tr("; nothing was saved");
      throw;
    }
  } else {
    rows = TextRows(bytes, [&](double share) { progress.Reading(share, Tr("reading the text")); });
  }
  progress.Begin(rows.size(), TrN("%1/%2 row", "%1/%2 rows", rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    progress.Show(i + 1);
    if (const std::optional<char32_t> c = FirstControlCharacter(rows[i])) {
      throw Failure{Fill(Tr("line %1 holds the control character %2, which no phrase may hold; "
                            "nothing was saved"),
                         {std::to_string(i + 1), CodePointName(*c)})};
    }
  }
  progress.Stage(Tr("saving"));
  std::string rtf;
  WriteRtf(LineList(rows), &rtf);
  const std::string count = std::to_string(rows.size());
  if (IsStandardStream(target)) {
    // Standard output carries the document; the summary goes aside.
    Print(rtf);
    progress.Done();
    std::fprintf(stderr, "%s\n",
                 Fill(TrN("%1 row saved to standard output", "%1 rows saved to standard output",
                          rows.size()),
                      {count})
                     .c_str());
    return kDone;
  }
  // The folder's lock, which a running Besedka takes around each turn: a turn
  // that had read the file before must not write its copy over the import.
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  DataFolderLock lock(folder);
  // A folder that is not there cannot be written either: that error follows.
  if (!lock.Lock() && IsFolder(folder) && !call.dry_run) {
    throw Failure{Fill(Tr("Cannot lock the folder of %1; nothing was changed"), {target})};
  }
  // What the target holds now, read under the lock.
  const bool replacing = IsRegularFile(target);
  size_t old_rows = 0;
  if (replacing) {
    std::string old_bytes = ReadFileOrFail(target);
    LineList old;
    Unreadable why;
    old_rows = DecodeLineList(old_bytes, &old, &why) ? old.Count() : 1;
    if (old_bytes.empty()) old_rows = 0;
  }
  // Empty input is most often a pipe that failed or a wrong name: it must
  // not wipe a file of rows unless the user means it.
  if (rows.empty() && old_rows > 0 && !call.allow_empty) {
    throw Failure{Fill(Tr("%1 is empty and would leave nothing of the %2 rows of %3; nothing was "
                          "saved (give --allow-empty to empty it)"),
                       {IsStandardStream(text_path) ? std::string(Tr("standard input")) : text_path,
                        std::to_string(old_rows), target})};
  }
  if (call.dry_run) {
    std::string out =
        replacing ? Fill(TrN("Would replace the %2 rows of %3 with %1 row",
                             "Would replace the %2 rows of %3 with %1 rows", rows.size()),
                         {std::to_string(rows.size()), std::to_string(old_rows), target})
                  : Fill(TrN("Would save %1 row to %2", "Would save %1 rows to %2", rows.size()),
                         {std::to_string(rows.size()), target});
    out += "\n";
    constexpr size_t kRowsShown = 5;
    for (size_t i = 0; i < rows.size() && i < kRowsShown; ++i) {
      out += Fill(Tr("  row %1: %2"), {std::to_string(i), Cp1251ToUtf8(rows[i])}) + "\n";
    }
    if (rows.size() > kRowsShown) {
      out += "  " + Fill(Tr("... and %1 more"), {std::to_string(rows.size() - kRowsShown)}) + "\n";
    }
    Print(ForStandardOutput(out));
    return kDone;
  }
  const std::string kept = KeepBeforeImport(target, call);
  const WriteResult written = WriteFileAtomically(target, rtf);
  if (written == WriteResult::kFailed) {
    // The file is as it was: its copy beside it would only be clutter.
    if (!kept.empty() && !IsKeptFolderName(kept.substr(kept.rfind('/') + 1))) {
      unlink(kept.c_str());
    }
    throw Failure{Fill(Tr("Cannot create file %1"), {target})};
  }
  if (written == WriteResult::kUnconfirmed) NoteUnconfirmedSave(target);
  progress.Done();
  if (IsKeptFolderName(kept.substr(kept.rfind('/') + 1))) {
    ForgetOldKeptCopies(FolderOfPath(kept), call.keep);
  } else if (!kept.empty()) {
    ForgetOldFileCopies(target, call.keep);
  }
  Print(Fill(TrN("%1 row saved to %2", "%1 rows saved to %2", rows.size()), {count, target}) +
        "\n" + KeptImportLine(kept));
  return kDone;
}

}  // namespace besedka
