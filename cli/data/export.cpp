// export: the knowledge base for other programs, as text or JSON lines.
#include <string>
#include <utility>

#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/json_rows.h"
#include "cli/data/progress.h"
#include "cli/data/text_input.h"
#include "engine/data_files.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "platform/file_io.h"
#include "store/disk.h"

namespace besedka {

int ExportCommand(const Invocation& call) {
  const std::string target = call.args.empty() ? "-" : call.args[0];
  const bool to_stdout = IsStandardStream(target);
  if (IsFolder(target)) throw Failure{Fill(Tr("%1 is a folder, not a file"), {Shown(target)})};
  if (!to_stdout && IsRegularFile(target) && !call.force) {
    throw Failure{Fill(Tr("%1 exists; give --force to replace it"), {target})};
  }
  DataFolder folder = DataFolder::Find(call.dir);
  LineList rows;
  {
    // One moment's rows: no turn of a running Besedka half-way through.
    DataLock lock(folder.disk());
    rows = folder.Load(kKnowledgeBaseName).rows;
  }
  // Rows, as the report counts them.
  Progress progress(ProgressWanted(call.quiet, rows.Count() >= kUnitsWorthABar), rows.Count(),
                    TrN("%1/%2 row", "%1/%2 rows", rows.Count()));
  std::string out;
  if (call.json) {
    out = RowsToJsonLines(rows, [&](size_t done) { progress.Show(done); });
  } else {
    for (size_t i = 0; i < rows.Count(); ++i) {
      progress.Show(i + 1);
      out += Cp1251ToUtf8(rows[i]);
      out += '\n';
    }
  }
  progress.Stage(Tr("saving"));
  if (to_stdout) {
    // JSON spells control characters out already; text shows them at a
    // terminal as show does.
    Print(call.json ? out : ForStandardOutput(std::move(out)));
    progress.Done();
    return kDone;
  }
  const WriteResult written = WriteFileAtomically(target, out);
  if (written == WriteResult::kFailed) throw Failure{Fill(Tr("Cannot write %1"), {Shown(target)})};
  if (written == WriteResult::kUnconfirmed) NoteUnconfirmedSave(target);
  progress.Done();
  Print(Fill(TrN("%1 row saved to %2", "%1 rows saved to %2", rows.Count()),
             {std::to_string(rows.Count()), target}) +
        "\n");
  return kDone;
}

}  // namespace besedka
