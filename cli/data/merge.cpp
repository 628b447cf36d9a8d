// merge: what another installation learned, added to this one.
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cli/data/backup_text.h"
#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/heap.h"
#include "cli/data/keep_old_files.h"
#include "cli/data/knowledge_rows.h"
#include "cli/data/progress.h"
#include "cli/data/text_input.h"
#include "conversation/input_rule.h"
#include "engine/data_files.h"
#include "engine/knowledge_base.h"
#include "engine/text_table.h"
#include "formats/line_list_file.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "platform/file_io.h"
#include "platform/path.h"
#include "store/disk.h"

namespace besedka {
namespace {

constexpr std::string_view kPools[] = {kQuestionPoolName, kStatementPoolName};

// The knowledge base and pools of the other installation; a pool it lacks
// is nothing.
struct Other {
  LineList knowledge;
  std::optional<LineList> pools[2];
};

std::optional<LineList> LoadIfThere(const std::string& base, std::string_view name) {
  const std::string path = ResolvePath(Utf8ToCp1251(name).text, base);
  if (!IsRegularFile(path)) return std::nullopt;
  return LoadLineListFile(path, TextOrigin::kOutside).rows;
}

// `base` is a Base folder.
Other FromBaseFolder(const std::string& base) {
  Other other;
  const std::string words = ResolvePath(std::string(kKnowledgeBaseName), base);
  other.knowledge = LoadLineListFile(words, TextOrigin::kOutside).rows;
  for (int i = 0; i < 2; ++i) other.pools[i] = LoadIfThere(base, kPools[i]);
  return other;
}

// `progress`, when given, is told the share of the backup read.
Other FromBackup(const std::string& path, const std::string& bytes,
                 const std::function<void(double share)>& progress = {}) {
  Other other;
  bool has_knowledge = false;
  for (BackupSection& section : ReadBackupText(bytes, progress)) {
    const std::string folded = FoldCase(Utf8ToCp1251(section.name).text);
    if (folded == FoldCase("Base/" + std::string(kKnowledgeBaseName))) {
      other.knowledge = LineList(std::move(section.rows));
      has_knowledge = true;
    }
    for (int i = 0; i < 2; ++i) {
      if (folded == FoldCase("Base/" + std::string(kPools[i]))) {
        other.pools[i] = LineList(std::move(section.rows));
      }
    }
  }
  if (!has_knowledge) throw Failure{Fill(Tr("%1 holds no section Base/Words.Dat"), {Shown(path)})};
  return other;
}

// OTHER is a folder holding Base/, a Base folder itself, a backup made by
// the backup command, or a knowledge-base file alone.
Other LoadOther(const std::string& path, const std::function<void(double share)>& progress) {
  if (IsStandardStream(path)) {
    // A backup or a knowledge base, as text or RTF, from a pipe.
    const std::string bytes = ReadStandardInput(kLongestRowLine);
    if (LooksLikeBackup(bytes)) return FromBackup(Tr("standard input"), bytes, progress);
    Other other;
    Unreadable why;
    if (!DecodeLineList(bytes, &other.knowledge, &why, TextOrigin::kOutside)) {
      if (why.cause == Unreadable::Cause::kNulByte) {
        throw Failure{Tr("standard input is neither RTF nor text (it holds a NUL byte)")};
      }
      throw Failure{Fill(Tr("standard input is neither RTF nor text that can be read (%1)"),
                         {DescribeUnreadable(why)})};
    }
    return other;
  }
  if (IsFolder(path)) {
    const std::string base = ResolvePath("Base", path);
    if (IsFolder(base)) return FromBaseFolder(base);
    if (IsRegularFile(ResolvePath(std::string(kKnowledgeBaseName), path)))
      return FromBaseFolder(path);
    throw Failure{Fill(Tr("%1 holds neither a Base folder nor a Words.Dat"), {path})};
  }
  if (!IsRegularFile(path)) {
    // A pipe or <(...), read as standard input is; ReadInputFile names a
    // missing file.
    const std::string bytes = ReadInputFile(path, kLongestRowLine);
    if (LooksLikeBackup(bytes)) return FromBackup(path, bytes, progress);
    Other other;
    Unreadable why;
    if (!DecodeLineList(bytes, &other.knowledge, &why, TextOrigin::kOutside)) {
      throw Failure{Fill(Tr("%1 is neither RTF nor text that can be read (%2)"),
                         {Shown(path), DescribeUnreadable(why)})};
    }
    return other;
  }
  std::string bytes;
  ReserveHeapForFile(path);
  if (!ReadWholeFile(path, &bytes)) throw Failure{Fill(Tr("Cannot read %1"), {Shown(path)})};
  if (LooksLikeBackup(bytes)) return FromBackup(path, bytes, progress);
  Other other;
  other.knowledge = LoadLineListFile(path, TextOrigin::kOutside).rows;
  return other;
}

// The bytes of the other's knowledge base (a file, a backup, a folder's
// Words.Dat), to tell whether reading it is worth a bar: a pipe's is not
// known, and taken as large.
uintmax_t SizeOfOther(const std::string& path) {
  struct stat st;
  if (IsStandardStream(path) ||
      (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
    return UINTMAX_MAX;
  }
  for (const std::string& file :
       {path, ResolvePath("Base/" + std::string(kKnowledgeBaseName), path),
        ResolvePath(std::string(kKnowledgeBaseName), path)}) {
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      return static_cast<uintmax_t>(st.st_size);
    }
  }
  return 0;
}

// Their rows are phrases (or questions and answers) as the input field
// takes them: one holding a control character refuses the whole merge.
void RefuseControlCharacters(const Other& other) {
  const auto refuse = [](const LineList& rows, std::string_view name) {
    for (size_t i = 0; i < rows.Count(); ++i) {
      if (const std::optional<char32_t> c = FirstControlCharacter(rows[i])) {
        throw Failure{Fill(Tr("%1 row %2 holds the control character %3, which no phrase may "
                              "hold; nothing was changed"),
                           {std::string(name), std::to_string(i), CodePointName(*c)})};
      }
    }
  };
  refuse(other.knowledge, kKnowledgeBaseName);
  for (int i = 0; i < 2; ++i) {
    if (other.pools[i]) refuse(*other.pools[i], kPools[i]);
  }
}

struct Report {
  Progress* progress = nullptr;
  size_t read = 0;  // their rows, the unit of the progress bar
  std::string text;
  size_t rows = 0;
  size_t answers = 0;
  size_t skipped = 0;
  size_t considered = 0;     // rows of theirs looked at, the skipped among them
  std::string first_reason;  // why the first skipped row was
};

// Adds the rows and answers of `theirs` to `ours`, in their order: from
// row 1 on, or from row 0 on when `theirs_header` is false. `theirs_name`
// names it in the report. True when `ours` changed.
bool MergeKnowledge(const LineList& theirs, bool theirs_header, const std::string& theirs_name,
                    const std::string& ours_name, LineList* ours, Report* report) {
  bool changed = false;
  if (ours->Empty() && !theirs.Empty()) {
    changed = true;
    // A row 0 would be taken for the header and never answered.
    ours->Add(theirs_header ? theirs[0] : std::string());
    report->text += Fill(theirs_header ? Tr("%1 was empty: took the other's header row")
                                       : Tr("%1 was empty: took an empty header row"),
                         {ours_name}) +
                    "\n";
  }
  if (theirs_header && !theirs.Empty() && ProblemsOf(theirs[0]).empty()) {
    // It reads like a lesson: perhaps a file written by hand, without one.
    report->text += Fill(Tr("took the first line of %1 as its header row, not as a question: %2 "
                            "(give --no-header to take it as a row)"),
                         {theirs_name, Cp1251ToUtf8(theirs[0])}) +
                    "\n";
  }
  // Each question's first row, as FindQuestionRow finds it, kept up to date
  // as rows are added: one look-up per row of theirs, never a scan. The
  // table holds row numbers; the texts stay in the rows.
  TextTable first_row_of;
  first_row_of.Reserve(ours->Count() + theirs.Count());
  const auto question_of = [ours](size_t row) { return *QuestionOf((*ours)[row]); };
  for (size_t i = 1; i < ours->Count(); ++i) {
    const auto question = QuestionOf((*ours)[i]);
    if (!question) continue;
    const uint64_t hash = TextTable::Hash(*question);
    if (first_row_of.Find(*question, hash, question_of) == TextTable::kNone) {
      first_row_of.Insert(hash, i);
    }
  }
  AnswerAdder answers(ours);
  for (size_t i = theirs_header ? 1 : 0; i < theirs.Count(); ++i) {
    report->progress->Show(++report->read);
    const std::string_view row = theirs[i];
    ++report->considered;
    if (const std::vector<RowProblem> problems = ProblemsOf(row); !problems.empty()) {
      if (report->skipped++ == 0) {
        report->first_reason =
            Fill(Tr("row %1 (%2): %3"), {std::to_string(i), Tr(Describe(problems[0]).data()),
                                         Cp1251ToUtf8(row.substr(0, 200))});
      }
      report->text += Fill(Tr("skipped the other's row %1 (it breaks the form): %2"),
                           {std::to_string(i), Cp1251ToUtf8(row)}) +
                      "\n";
      continue;
    }
    const RowParts parts = PartsOf(row);
    const uint64_t hash = TextTable::Hash(*parts.question);
    const size_t here = first_row_of.Find(*parts.question, hash, question_of);
    if (here == TextTable::kNone) {
      ours->AddRow(row);
      first_row_of.Insert(hash, ours->Count() - 1);
      changed = true;
      ++report->rows;
      report->text += Fill(Tr("%1 row %2 added: %3"),
                           {ours_name, std::to_string(ours->Count() - 1), Cp1251ToUtf8(row)}) +
                      "\n";
      continue;
    }
    for (const AnswerSpan& answer : parts.answers) {
      const std::string_view text = AnswerText(row, answer);
      if (!answers.Add(here, text)) continue;
      changed = true;
      ++report->answers;
      report->text += Fill(Tr("%1 row %2 (%3) answer added: %4"),
                           {ours_name, std::to_string(here), Cp1251ToUtf8(*parts.question),
                            Cp1251ToUtf8(text)}) +
                      "\n";
    }
  }
  answers.WriteBack();
  return changed;
}

void MergePool(const LineList& theirs, const std::string& ours_name, LineList* ours,
               Report* report) {
  // Row numbers by text; the texts stay in the rows.
  TextTable present;
  present.Reserve(ours->Count() + theirs.Count());
  const auto row_of = [ours](size_t row) { return (*ours)[row]; };
  for (size_t i = 0; i < ours->Count(); ++i) {
    const uint64_t hash = TextTable::Hash((*ours)[i]);
    if (present.Find((*ours)[i], hash, row_of) == TextTable::kNone) present.Insert(hash, i);
  }
  for (std::string_view row : theirs) {
    report->progress->Show(++report->read);
    const uint64_t hash = TextTable::Hash(row);
    if (present.Find(row, hash, row_of) != TextTable::kNone) continue;
    ours->AddRow(row);
    present.Insert(hash, ours->Count() - 1);
    ++report->rows;
    report->text += Fill(Tr("%1 row %2 added: %3"),
                         {ours_name, std::to_string(ours->Count() - 1), Cp1251ToUtf8(row)}) +
                    "\n";
  }
}

// How many lines of what would change a dry run shows; the counts say the rest.
constexpr size_t kLinesShown = 10;

// The first `kLinesShown` lines of `text`, and how many more there are.
std::string FirstLines(const std::string& text) {
  size_t at = 0;
  for (size_t n = 0; n < kLinesShown; ++n) {
    at = text.find('\n', at);
    if (at == std::string::npos) return text;
    ++at;
  }
  size_t more = 0;
  for (size_t i = at; i < text.size(); ++i) more += text[i] == '\n';
  if (more == 0) return text;
  return text.substr(0, at) + "  " + Fill(Tr("... and %1 more"), {std::to_string(more)}) + "\n";
}

}  // namespace

int MergeCommand(const Invocation& call) {
  DataFolder folder = DataFolder::Find(call.dir);
  // Reading the other is most of the work when it is a backup: the bar
  // shows it, then counts their rows, as the report does ("reading N rows").
  Progress progress(ProgressWanted(call.quiet, SizeOfOther(call.args[0]) >= kBytesWorthABar), 0,
                    "");
  const std::string reading = Fill(Tr("reading %1"), {Shown(call.args[0])});
  progress.Reading(0, reading);
  const Other other =
      LoadOther(call.args[0], [&](double share) { progress.Reading(share, reading); });
  RefuseControlCharacters(other);
  size_t theirs = other.knowledge.Count() - (!call.no_header && !other.knowledge.Empty() ? 1 : 0);
  for (const std::optional<LineList>& pool : other.pools) theirs += pool ? pool->Count() : 0;
  progress.Begin(theirs, TrN("%1/%2 row", "%1/%2 rows", theirs));
  Report report;
  report.progress = &progress;
  std::string kept;
  {
    DataLock lock(folder.disk());
    if (!call.dry_run) folder.RequireLock();
    DataFile knowledge = folder.Load(kKnowledgeBaseName);
    std::optional<DataFile> pools[2];
    for (int i = 0; i < 2; ++i) {
      if (!other.pools[i]) continue;
      if (folder.Has(kPools[i])) {
        pools[i] = folder.Load(kPools[i]);
      } else {
        pools[i] = DataFile{std::string(kPools[i]), folder.PathOf(kPools[i]), true, 0, {}};
      }
    }
    // Everything is read and worked out before the first file is written.
    const bool knowledge_changed =
        MergeKnowledge(other.knowledge, !call.no_header, Shown(call.args[0]), knowledge.name,
                       &knowledge.rows, &report);
    bool pool_changed[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
      if (!pools[i]) continue;
      const size_t before = pools[i]->rows.Count();
      MergePool(*other.pools[i], pools[i]->name, &pools[i]->rows, &report);
      pool_changed[i] = pools[i]->rows.Count() > before;
    }
    // Nothing but rows that break the form: not a knowledge base at all
    // (a text file given by mistake), and no merge.
    if (report.skipped > 0 && report.skipped == report.considered && report.rows == 0 &&
        report.answers == 0) {
      throw Failure{
          Fill(Tr("every row of %1 breaks the form of a knowledge-base row (%2 rows "
                  "skipped; the first: %3); nothing was changed"),
               {Shown(call.args[0]), std::to_string(report.skipped), report.first_reason})};
    }
    // All of them or none: a merge cut off and run again gives what one
    // merge gives.
    std::vector<DataFile*> changed;
    if (knowledge_changed) changed.push_back(&knowledge);
    for (int i = 0; i < 2; ++i) {
      if (pool_changed[i]) changed.push_back(&*pools[i]);
    }
    if (!changed.empty() && !call.dry_run) {
      std::vector<std::string> names;
      for (const DataFile* file : changed) names.push_back(file->name);
      progress.Stage(Tr("saving"));
      kept = KeepOldFiles(folder, Tr("; nothing was merged"), {call.command_line, names});
      folder.SaveTogether(changed);
      ForgetOldKeptCopies(folder.dir(), call.keep);
    }
    progress.Done();
  }
  const std::string counts[] = {
      Fill(TrN("%1 row", "%1 rows", report.rows), {std::to_string(report.rows)}),
      Fill(TrN("%1 answer", "%1 answers", report.answers), {std::to_string(report.answers)}),
      Fill(TrN("%1 row", "%1 rows", theirs), {std::to_string(theirs)})};
  std::string summary =
      Fill(call.dry_run ? Tr("Would add %1 and %2, reading %3") : Tr("Added %1 and %2, reading %3"),
           {counts[0], counts[1], counts[2]});
  if (report.skipped > 0) {
    summary += Fill(call.dry_run
                        ? TrN("; would skip %1 bad row", "; would skip %1 bad rows", report.skipped)
                        : TrN("; skipped %1 bad row", "; skipped %1 bad rows", report.skipped),
                    {std::to_string(report.skipped)});
  }
  Print(ForStandardOutput((call.dry_run ? FirstLines(report.text) : report.text) + summary + "\n" +
                          (kept.empty() ? "" : KeptLine(kept))));
  return kDone;
}

}  // namespace besedka
