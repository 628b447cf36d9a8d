// check and find: the knowledge base read, never changed.
#include <cstdio>
#include <string>
#include <utility>

#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/knowledge_rows.h"
#include "cli/data/progress.h"
#include "cli/data/text_input.h"
#include "engine/data_files.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "store/disk.h"

namespace besedka {
namespace {

// Reports the rows of the knowledge base that break the form, and the rows of the base and its
// pools that hold a given text. Both commands compare rows in Windows-1251 and turn them into
// UTF-8 only when a line of the report is built. The report grows in one string and is printed at
// the end, after the files have been read. The exit status carries the verdict: bad rows or no
// match mean failure.
std::string RowLine(const std::string& file_name, size_t row, std::string_view text) {
  return Fill(Tr("%1 row %2: %3"), {file_name, std::to_string(row), Cp1251ToUtf8(text)}) + "\n";
}

// The rows of `file` from `first` on that hold `folded_text`.
size_t FindIn(const DataFile& file, size_t first, const std::string& folded_text,
              std::string* out) {
  size_t found = 0;
  for (size_t i = first; i < file.rows.Count(); ++i) {
    // Only a copy is folded, so "привет" finds ПРИВЕТ!^ and the report still shows the row as it
    // is stored.
    if (FoldCase(file.rows[i]).find(folded_text) == std::string::npos) continue;
    *out += RowLine(file.name, i, file.rows[i]);
    ++found;
  }
  return found;
}

}  // namespace

int CheckCommand(const Invocation& call) {
  const DataFile file = call.args.empty() ? DataFolder::Find(call.dir).Load(kKnowledgeBaseName)
                                          : LoadLineListInput(call.args[0]);
  const std::string where = IsStandardStream(file.path) ? file.name : Shown(file.path);
  std::string out;
  size_t bad = 0;
  // Count() is unsigned: without the test, an empty file would give a huge number instead of 0.
  // Seven rows give 6.
  const size_t question_rows = file.rows.Count() > 0 ? file.rows.Count() - 1 : 0;
  Progress progress(ProgressWanted(call.quiet, question_rows >= kUnitsWorthABar), question_rows,
                    TrN("%1/%2 question row", "%1/%2 question rows", question_rows));
  // Row 0 is the header and is not judged, so `i` is both the row number and the count of question
  // rows reached.
  for (size_t i = 1; i < file.rows.Count(); ++i) {
    progress.Show(i);
    const std::vector<RowProblem> problems = ProblemsOf(file.rows[i]);
    if (problems.empty()) continue;
    // Counts rows, not problems: a row with two problems adds one line and one to the total.
    ++bad;
    std::string what;
    for (RowProblem problem : problems) {
      what += what.empty() ? "" : ", ";
      what += Tr(Describe(problem).data());
    }
    out += Fill(Tr("row %1: %2: %3"), {std::to_string(i), what, Cp1251ToUtf8(file.rows[i])}) + "\n";
  }
  progress.Done();
  const std::string rows = std::to_string(question_rows);
  // Tested first, because an empty file also has no bad rows and would otherwise be called well
  // formed. It still ends with kDone.
  if (file.rows.Empty()) {
    out += Fill(Tr("%1 is empty: the first phrase the program learns will become its header "
                   "row and never be answered"),
                {where}) +
           "\n";
  } else if (bad == 0) {
    out += Fill(TrN("%1: the %2 question row is well formed",
                    "%1: all %2 question rows are well formed", question_rows),
                {where, rows}) +
           "\n";
  } else {
    out += Fill(TrN("%1: %2 of %3 question row breaks the form",
                    "%1: %2 of %3 question rows break the form", question_rows),
                {where, std::to_string(bad), rows}) +
           "\n";
  }
  Print(ForStandardOutput(std::move(out)));
  return bad == 0 ? kDone : kFailed;
}

int FindCommand(const Invocation& call) {
  const std::string text = ArgumentToCp1251(call.args[0], Tr("the text to find"));
  // An empty text is found in any string, so the search would list every row.
  if (text.empty()) throw Failure{Tr("Give a text to find")};
  const std::string folded = FoldCase(text);
  DataFolder folder = DataFolder::Find(call.dir);
  std::string out;
  size_t found = 0;
  {
    // One lock spans all the loads and ends with this block, before anything is printed.
    DataLock lock(folder.disk());
    // Row 0 of the knowledge base is its header; the pools have none.
    found += FindIn(folder.Load(kKnowledgeBaseName), 1, folded, &out);
    for (std::string_view pool : {kQuestionPoolName, kStatementPoolName}) {
      // A pool may be absent and is then passed over; the knowledge base is loaded without such a
      // test.
      if (folder.Has(pool)) found += FindIn(folder.Load(pool), 0, folded, &out);
    }
  }
  if (found == 0) {
    // As grep: a script tells "no match" by the exit status, and the
    // output holds matches only.
    std::fprintf(stderr, "besedka-data: %s\n", Tr("Nothing found"));
    return kFailed;
  }
  out += Fill(TrN("%1 row found", "%1 rows found", found), {std::to_string(found)}) + "\n";
  Print(ForStandardOutput(std::move(out)));
  return kDone;
}

}  // namespace besedka
