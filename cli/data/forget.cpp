// forget-answer and forget-row: take one bad lesson out again.
//
// Row numbers are those that find and check show. A running Besedka moves a
// row to the end when it learns an answer for it, so a number may have come
// to mean another row since: forget-answer names the answer it removes, and
// forget-row takes the question (or the pool row's text) as a guard.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/keep_old_files.h"
#include "cli/data/knowledge_rows.h"
#include "engine/data_files.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "store/disk.h"

namespace besedka {
namespace {

bool IsNumber(std::string_view text) {
  return !text.empty() && text.size() < 10 &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

size_t RowNumber(const std::string& arg) {
  if (!IsNumber(arg)) throw Failure{Fill(Tr("'%1' is not a row number"), {arg})};
  return std::stoul(arg);
}

// Row `row` of `file`, or a Failure naming the rows there are.
void CheckRowExists(const DataFile& file, size_t row, size_t first) {
  if (row >= first && row < file.rows.Count()) return;
  if (file.rows.Count() <= first) {
    throw Failure{Fill(Tr("%1 has no rows to forget"), {Shown(file.path)})};
  }
  throw Failure{Fill(Tr("%1 has no row %2; its rows are %3 to %4"),
                     {Shown(file.path), std::to_string(row), std::to_string(first),
                      std::to_string(file.rows.Count() - 1)})};
}

bool SameFolded(std::string_view a, std::string_view b) { return FoldCase(a) == FoldCase(b); }

bool IsKnowledgeBase(std::string_view name) { return SameFolded(name, kKnowledgeBaseName); }

// The answer of `row` that `text` names: the first one equal to it, else the
// first one equal to it without regard to letter case.
const AnswerSpan* FindAnswer(std::string_view row, const RowParts& parts, std::string_view text) {
  for (const AnswerSpan& answer : parts.answers) {
    if (AnswerText(row, answer) == text) return &answer;
  }
  for (const AnswerSpan& answer : parts.answers) {
    if (SameFolded(AnswerText(row, answer), text)) return &answer;
  }
  return nullptr;
}

std::string AnswerList(std::string_view row, const RowParts& parts) {
  std::string list;
  for (const AnswerSpan& answer : parts.answers) {
    list += "\n  " + Cp1251ToUtf8(AnswerText(row, answer));
  }
  return list;
}

}  // namespace

int ForgetAnswerCommand(const Invocation& call) {
  const size_t row = RowNumber(call.args[0]);
  const std::string text = ArgumentToCp1251(call.args[1], Tr("the answer"));
  if (row == 0) throw Failure{Tr("Row 0 is the header of the knowledge base, not a lesson")};
  DataFolder folder = DataFolder::Find(call.dir);
  std::string out;
  {
    DataLock lock(folder.disk());
    DataFile file = folder.Load(kKnowledgeBaseName);
    CheckRowExists(file, row, 1);
    std::string line(file.rows[row]);
    const RowParts parts = PartsOf(line);
    const std::string where = Fill(Tr("%1 row %2"), {Shown(file.path), std::to_string(row)});
    if (parts.answers.empty()) {
      throw Failure{Fill(Tr("%1 has no answers: %2"), {where, Cp1251ToUtf8(line)})};
    }
    const AnswerSpan* answer = FindAnswer(line, parts, text);
    if (answer == nullptr) {
      throw Failure{Fill(Tr("%1 has no answer '%2'; its question is %3 and its answers are:"),
                         {where, call.args[1], Cp1251ToUtf8(*parts.question)}) +
                    AnswerList(line, parts)};
    }
    const std::string removed(AnswerText(line, *answer));
    size_t copies = 0;
    for (const AnswerSpan& other : parts.answers) copies += AnswerText(line, other) == removed;
    line.erase(answer->begin, answer->end - answer->begin + (answer->closed ? 1 : 0));
    std::string kept;
    if (!call.dry_run) {
      folder.RequireLock();
      kept = KeepOldFiles(folder, Tr("; nothing was removed"), {call.command_line, {file.name}});
      file.rows.Set(row, line);
      folder.Save(&file);
      ForgetOldKeptCopies(folder.dir(), call.keep);
    }
    out = Fill(call.dry_run ? Tr("Would remove from %1 (question %2):\n  answer: %3")
                            : Tr("Removed from %1 (question %2):\n  answer: %3"),
               {where, Cp1251ToUtf8(*parts.question), Cp1251ToUtf8(removed)}) +
          "\n";
    if (copies > 1) {
      out += "  " +
             Fill(TrN("the same answer stands %1 more time in the row",
                      "the same answer stands %1 more times in the row", copies - 1),
                  {std::to_string(copies - 1)}) +
             "\n";
    }
    out += Fill(call.dry_run ? Tr("The row would read: %1") : Tr("The row now reads: %1"),
                {Cp1251ToUtf8(line)}) +
           "\n";
    if (!kept.empty()) out += KeptLine(kept);
  }
  Print(out);
  return kDone;
}

int ForgetRowCommand(const Invocation& call) {
  // [FILE] ROW [GUARD] or [FILE] ROW ROW...: a file name cannot be a number,
  // so the first argument tells whether a file is named; after it, numbers
  // alone are rows, and anything else after the one row is its guard.
  const bool file_given = !IsNumber(call.args[0]);
  const std::string name = file_given ? call.args[0] : std::string(kKnowledgeBaseName);
  // Alone, the argument can only have been meant as the row.
  if (file_given && call.args.size() == 1 && !IsProgramFile(name)) {
    throw Failure{Fill(Tr("'%1' is not a row number"), {name})};
  }
  if (name.find('/') != std::string::npos || !IsProgramFile(name) ||
      SameFolded(name, kConversationLogName)) {
    throw Failure{Fill(Tr("'%1' is not a data file of Base/ to forget rows of (Words.Dat, W1.Dat, "
                          "W2.Dat, Povtor.Dat, X.Dat, BigString.Dat, Pause.Dat)"),
                       {name})};
  }
  if (file_given && call.args.size() < 2) {
    throw Failure{Fill(Tr("Give the row number after %1"), {name})};
  }
  const size_t first_row = file_given ? 1 : 0;
  bool all_numbers = true;
  for (size_t i = first_row; i < call.args.size(); ++i) all_numbers &= IsNumber(call.args[i]);
  const size_t guard_index = first_row + 1;
  const bool guarded = !all_numbers && call.args.size() > guard_index;
  if (guarded && call.args.size() > guard_index + 1) {
    throw Failure{Fill(Tr("Too many arguments after row %1 (several rows are numbers alone, and "
                          "one row takes one text)"),
                       {call.args[first_row]})};
  }
  std::vector<size_t> rows;
  for (size_t i = first_row; i < (guarded ? guard_index : call.args.size()); ++i) {
    rows.push_back(RowNumber(call.args[i]));
  }
  const std::optional<std::string> guard =
      guarded ? std::optional(ArgumentToCp1251(call.args[guard_index], Tr("the row's text")))
              : std::nullopt;
  // Only the knowledge base has a header row; every row of the other files
  // can be said.
  const bool knowledge = IsKnowledgeBase(name);
  for (size_t row : rows) {
    if (knowledge && row == 0) {
      throw Failure{Tr("Row 0 is the header of the knowledge base, not a lesson")};
    }
  }
  // Each once, and from the last: the numbers are those before the command.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  DataFolder folder = DataFolder::Find(call.dir);
  std::string out;
  {
    DataLock lock(folder.disk());
    DataFile file = folder.Load(name);
    for (size_t row : rows) CheckRowExists(file, row, knowledge ? 1 : 0);
    const auto where = [&](size_t row) {
      return Fill(Tr("%1 row %2"), {Shown(file.path), std::to_string(row)});
    };
    if (guard) {
      const std::string removed(file.rows[rows[0]]);
      const std::optional<std::string_view> question = PartsOf(removed).question;
      const bool matches =
          SameFolded(removed, *guard) || (knowledge && question && SameFolded(*question, *guard));
      if (!matches) {
        throw Failure{Fill(Tr("%1 is now %2, not '%3'; nothing was removed (run find again for its "
                              "number)"),
                           {where(rows[0]), Cp1251ToUtf8(removed), call.args[guard_index]})};
      }
    }
    for (size_t row : rows) {
      out += Fill(call.dry_run ? Tr("Would remove %1: %2") : Tr("Removed %1: %2"),
                  {where(row), Cp1251ToUtf8(file.rows[row])}) +
             "\n";
    }
    if (!call.dry_run) {
      folder.RequireLock();
      const std::string kept =
          KeepOldFiles(folder, Tr("; nothing was removed"), {call.command_line, {file.name}});
      for (size_t i = rows.size(); i-- > 0;) file.rows.Delete(rows[i]);
      folder.Save(&file);
      ForgetOldKeptCopies(folder.dir(), call.keep);
      if (rows.size() > 1) {
        out += Fill(TrN("%1 row removed", "%1 rows removed", rows.size()),
                    {std::to_string(rows.size())}) +
               "\n";
      }
      out += KeptLine(kept);
    }
  }
  Print(out);
  return kDone;
}

}  // namespace besedka
