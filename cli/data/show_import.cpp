// show and import: a line-list file for ordinary text tools, and back.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/json_rows.h"
#include "cli/data/progress.h"
#include "cli/data/text_input.h"
#include "conversation/input_rule.h"
#include "formats/line_list_file.h"
#include "formats/rtf.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "platform/file_io.h"
#include "store/file_set.h"

namespace besedka {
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
  if (!lock.Lock() && IsFolder(folder)) {
    throw Failure{Fill(Tr("Cannot lock the folder of %1; nothing was changed"), {target})};
  }
  const WriteResult written = WriteFileAtomically(target, rtf);
  if (written == WriteResult::kFailed) throw Failure{Fill(Tr("Cannot create file %1"), {target})};
  if (written == WriteResult::kUnconfirmed) NoteUnconfirmedSave(target);
  progress.Done();
  Print(Fill(TrN("%1 row saved to %2", "%1 rows saved to %2", rows.size()), {count, target}) +
        "\n");
  return kDone;
}

}  // namespace besedka
