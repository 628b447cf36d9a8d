// stats: what the program has learned, in numbers.
#include <cstdio>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>

#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/growth.h"
#include "cli/data/knowledge_rows.h"
#include "cli/data/progress.h"
#include "cli/data/text_input.h"
#include "conversation/log_block.h"
#include "engine/data_files.h"
#include "formats/hash_key.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "store/disk.h"

namespace besedka {
namespace {

// Characters, not bytes: a translated label is Cyrillic UTF-8.
size_t Width(std::string_view utf8) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the other bytes counts
  // characters: "да" is four bytes and gives 2.
  size_t width = 0;
  for (char c : utf8) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

// Builds one report row: the label padded to 20 characters, the number right-aligned in 8, then
// the note after two spaces. A longer label is not cut; it pushes its number to the right.
std::string Line(std::string_view label, uintmax_t number, std::string_view note = "") {
  constexpr size_t kLabelWidth = 20;
  std::string line = "  " + std::string(label);
  // The comparison also guards the subtraction, which is unsigned: a label of 25 characters would
  // wrap to a huge count and make append throw.
  if (Width(label) < kLabelWidth) line.append(kLabelWidth - Width(label), ' ');
  char text[32];
  std::snprintf(text, sizeof text, " %8ju", number);
  line += text;
  if (!note.empty()) line += "  " + std::string(note);
  return line + "\n";
}

// Counts everything in one pass over the rows. Row 0 is the header: it is part of the "rows"
// figure but is never examined.
std::string KnowledgeStats(const LineList& rows, bool quiet) {
  uintmax_t answers = 0;
  uintmax_t duplicates = 0;
  uintmax_t unanswered = 0;
  uintmax_t bad = 0;
  // The set holds views, not copies, so the text they point to must stay in place until the set is
  // gone.
  std::unordered_set<std::string_view, KeyedTextHash> questions;
  questions.reserve(rows.Count());
  // Rows, as the report's first line counts them.
  Progress progress(ProgressWanted(quiet, rows.Count() >= kUnitsWorthABar), rows.Count(),
                    TrN("%1/%2 row", "%1/%2 rows", rows.Count()));
  for (size_t i = 1; i < rows.Count(); ++i) {
    // The header counts as the first row, so the last step shows the full total: with 3 rows, i =
    // 2 shows 3.
    progress.Show(i + 1);
    const RowParts parts = PartsOf(rows[i]);
    // Counted apart from the rest: a bad row that still has a question goes into the other figures
    // too.
    if (!ProblemsOf(rows[i]).empty()) ++bad;
    if (!parts.question) continue;
    // Three rows asking the same thing make one question and two duplicates, so both figures
    // together give the number of rows that have a question.
    if (!questions.insert(*parts.question).second) ++duplicates;
    if (parts.answers.empty()) ++unanswered;
    // An unclosed answer is not counted, yet its row is not unanswered either, as its list of
    // answers is not empty.
    for (const AnswerSpan& answer : parts.answers) answers += answer.closed ? 1 : 0;
  }
  progress.Done();
  // An empty list has no header to subtract; without the test the unsigned result would wrap.
  const uintmax_t question_rows = rows.Count() > 0 ? rows.Count() - 1 : 0;
  std::string out;
  out += Line(Tr("rows"), rows.Count(),
              Fill(TrN("the header and %1 learned phrase", "the header and %1 learned phrases",
                       question_rows),
                   {std::to_string(question_rows)}));
  out += Line(Tr("questions"), questions.size(), Tr("different ones"));
  out += Line(Tr("duplicate questions"), duplicates,
              Tr("rows asking an earlier row's question again"));
  out += Line(Tr("empty questions"), unanswered, Tr("rows with no answer yet (ending in \"^\")"));
  out += Line(Tr("answers"), answers);
  if (bad > 0) out += Line(Tr("bad rows"), bad, Tr("see 'besedka-data check'"));
  return out;
}

std::string LogStats(const LineList& log) {
  const std::vector<std::string> times = LogBlockTimes(log);
  std::string note;
  // With no blocks there is no first or last time to take, and the note stays empty, which Line
  // leaves out.
  if (!times.empty()) {
    note = Fill(Tr("first %1, last %2"), {Cp1251ToUtf8(times.front()), Cp1251ToUtf8(times.back())});
  }
  return Line(Tr("blocks"), times.size(), note) + Line(Tr("lines"), log.Count());
}

// stats --growth: the chart alone.
int GrowthCommand(const Invocation& call) {
  DataFolder folder = DataFolder::Find(call.dir);
  LineList log;
  {
    // The lock is held only for reading; the chart is drawn from the loaded rows after it is
    // released.
    DataLock lock(folder.disk());
    // The chart has no other source, so a missing log is a failure here, while the full report
    // just mentions it.
    if (!folder.Has(kConversationLogName)) {
      throw Failure{Fill(Tr("%1 is missing"), {Shown(folder.PathOf(kConversationLogName))})};
    }
    log = folder.Load(kConversationLogName).rows;
  }
  Print(GrowthChart(LoggedSessions(log)));
  return kDone;
}

}  // namespace

// The report is gathered in a string and printed at the end, so a Failure on the way leaves no
// partial report on standard output.
int StatsCommand(const Invocation& call) {
  if (call.growth) return GrowthCommand(call);
  DataFolder folder = DataFolder::Find(call.dir);
  std::string out = Fill(Tr("Folder %1"), {AbsolutePath(folder.dir())}) + "\n";
  {
    // One consistent picture: no turn of a running Besedka half-way through.
    DataLock lock(folder.disk());
    // Each file is read once, for its own lines and for the list of files.
    std::map<std::string, DataFile> loaded;
    // Returning a reference is sound because adding to a std::map does not move its other
    // elements. If Load throws, nothing is stored, and a later request tries again.
    auto load = [&](std::string_view name) -> const DataFile& {
      const std::string path = folder.PathOf(name);
      auto file = loaded.find(path);
      if (file == loaded.end()) file = loaded.emplace(path, folder.Load(name)).first;
      return file->second;
    };
    out += Fill(Tr("Knowledge base %1"), {Shown(folder.PathOf(kKnowledgeBaseName))}) + "\n";
    out += KnowledgeStats(load(kKnowledgeBaseName).rows, call.quiet);
    out += std::string(Tr("Answer pools")) + "\n";
    for (std::string_view pool : {kQuestionPoolName, kStatementPoolName}) {
      if (folder.Has(pool)) {
        const size_t rows = load(pool).rows.Count();
        out += Line(pool, rows, TrN("row", "rows", rows));
      } else {
        out += "  " + Fill(Tr("%1 is missing"), {pool}) + "\n";
      }
    }
    out += std::string(Tr("Conversation log")) + "\n";
    if (folder.Has(kConversationLogName)) {
      out += LogStats(load(kConversationLogName).rows);
    } else {
      out += "  " +
             Fill(Tr("%1 is missing (the program cannot write its log without it)"),
                  {kConversationLogName}) +
             "\n";
    }
    out += Fill(Tr("Files of %1"), {Shown(folder.base())}) + "\n";
    for (const std::string& name : folder.FileNames()) {
      try {
        const DataFile& file = load(name);
        const size_t rows = file.rows.Count();
        const std::string row_count = Fill(TrN("%1 row", "%1 rows", rows), {std::to_string(rows)});
        // The number is the size in bytes, so that picks the plural; the row count, with a plural
        // of its own, is filled into the note.
        out += Line(name, file.bytes,
                    Fill(file.rtf ? TrN("byte, %1, RTF", "bytes, %1, RTF", file.bytes)
                                  : TrN("byte, %1, text", "bytes, %1, text", file.bytes),
                         {row_count}));
      } catch (const Failure&) {
        // The program's own files must be readable; anything else the user
        // put there is only listed.
        if (IsProgramFile(name)) throw;
        out += "  " + Fill(Tr("%1 is not a data file"), {name}) + "\n";
      }
    }
  }
  Print(ForStandardOutput(std::move(out)));
  return kDone;
}

}  // namespace besedka
