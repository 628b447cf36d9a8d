// tidy: one row per question. Rows asking a question again (the learning
// adds one each time a phrase without final punctuation comes back) are
// folded into the first of them, which the lookup finds anyway.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/keep_old_files.h"
#include "cli/data/knowledge_rows.h"
#include "cli/data/progress.h"
#include "cli/data/text_input.h"
#include "engine/data_files.h"
#include "formats/hash_key.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "store/disk.h"

namespace besedka {
namespace {

struct Folding {
  size_t rows_folded = 0;
  size_t answers_kept = 0;     // answers of folded rows now in the first row
  size_t repeats_dropped = 0;  // answers a question held already
  std::string text;            // one line per question folded
};

// The answers a question holds, each once: a few are compared one by one,
// more are hashed. The texts stay in the rows being folded.
class AnswerSet {
 public:
  bool Insert(std::string_view answer) {
    if (!hashed_.empty()) return hashed_.insert(answer).second;
    for (std::string_view held : few_) {
      if (held == answer) return false;
    }
    few_.push_back(answer);
    if (few_.size() > kFew) {
      hashed_.insert(few_.begin(), few_.end());
      few_ = {};
    }
    return true;
  }

 private:
  static constexpr size_t kFew = 16;
  std::vector<std::string_view> few_;
  std::unordered_set<std::string_view, KeyedTextHash> hashed_;
};

struct Question {
  size_t row;  // in the tidied list
  size_t folded = 0;
  AnswerSet answers;
};

// Folds the well-formed rows of each question into the first of them, in
// file order, each answer once. Rows that break the form stay as they are.
LineList Fold(const LineList& rows, Progress* progress, Folding* folding) {
  std::vector<std::string> out;
  out.reserve(rows.Count());
  // Keyed by the question's text in `rows`, which stay as they are.
  std::unordered_map<std::string_view, Question, KeyedTextHash> questions;
  questions.reserve(rows.Count());
  std::vector<std::string_view> order;  // questions folded, in order of first row
  for (size_t i = 0; i < rows.Count(); ++i) {
    progress->Show(i + 1);
    const std::string_view row = rows[i];
    if (i == 0 || !ProblemsOf(row).empty()) {
      out.emplace_back(row);
      continue;
    }
    const RowParts parts = PartsOf(row);
    const std::string_view question = *parts.question;
    auto [entry, first] = questions.try_emplace(question, Question{out.size(), 0, {}});
    if (first) out.emplace_back(row.substr(0, question.size() + 1));  // the question and "^"
    Question& q = entry->second;
    if (!first) {
      ++folding->rows_folded;
      if (q.folded++ == 0) order.push_back(question);
    }
    for (const AnswerSpan& span : parts.answers) {
      const std::string_view answer = AnswerText(row, span);
      if (!q.answers.Insert(answer)) {
        ++folding->repeats_dropped;
        continue;
      }
      if (!first) ++folding->answers_kept;
      out[q.row].append(answer).push_back(';');
    }
  }
  for (std::string_view question : order) {
    const Question& q = questions.at(question);
    folding->text +=
        "  " +
        Fill(TrN("row %1 %2: %3 more row folded in", "row %1 %2: %3 more rows folded in", q.folded),
             {std::to_string(q.row), Cp1251ToUtf8(question), std::to_string(q.folded)}) +
        "\n";
  }
  return LineList(out);
}

// How many repaired rows a report shows; the count says the rest.
constexpr size_t kRowsShown = 10;

struct Repairs {
  size_t mended = 0;
  size_t removed = 0;  // empty rows: nothing to make a question of
  std::string text;    // the first few, one a line
};

// Each row after the header that breaks the form made well formed.
LineList Repair(const LineList& rows, Repairs* repairs) {
  std::vector<std::string> out;
  out.reserve(rows.Count());
  for (size_t i = 0; i < rows.Count(); ++i) {
    const std::string_view row = rows[i];
    if (i == 0 || ProblemsOf(row).empty()) {
      out.emplace_back(row);
      continue;
    }
    const std::optional<std::string> repaired = RepairedRow(row);
    const size_t shown = repairs->mended + repairs->removed;
    if (repaired) {
      ++repairs->mended;
      if (shown < kRowsShown) {
        repairs->text += "  " +
                         Fill(Tr("row %1: %2 -> %3"),
                              {std::to_string(i), Cp1251ToUtf8(row), Cp1251ToUtf8(*repaired)}) +
                         "\n";
      }
      out.push_back(*repaired);
    } else {
      ++repairs->removed;
      if (shown < kRowsShown) {
        repairs->text += "  " + Fill(Tr("row %1: empty, removed"), {std::to_string(i)}) + "\n";
      }
    }
  }
  const size_t all = repairs->mended + repairs->removed;
  if (all > kRowsShown) {
    repairs->text += "  " + Fill(Tr("... and %1 more"), {std::to_string(all - kRowsShown)}) + "\n";
  }
  return LineList(out);
}

}  // namespace

int TidyCommand(const Invocation& call) {
  DataFolder folder = DataFolder::Find(call.dir);
  std::string out;
  {
    DataLock lock(folder.disk());
    if (!call.dry_run) folder.RequireLock();
    DataFile knowledge = folder.Load(kKnowledgeBaseName);
    Repairs repairs;
    const LineList repaired = call.repair ? Repair(knowledge.rows, &repairs) : LineList();
    Folding folding;
    // Rows read, as the report counts them: "of N rows".
    const LineList& rows = call.repair ? repaired : knowledge.rows;
    const size_t all = rows.Count();
    Progress progress(ProgressWanted(call.quiet, all >= kUnitsWorthABar), all,
                      TrN("%1/%2 row", "%1/%2 rows", all));
    LineList tidy = Fold(rows, &progress, &folding);
    const bool changes = tidy != knowledge.rows;
    const size_t folded = folding.rows_folded;
    const size_t left = tidy.Count();
    const std::string kept = std::to_string(folding.answers_kept);
    const std::string dropped =
        Fill(TrN("%1 repeated answer", "%1 repeated answers", folding.repeats_dropped),
             {std::to_string(folding.repeats_dropped)});
    const std::string of_all = Fill(TrN("of %1 row", "of %1 rows", all), {std::to_string(all)});
    if (call.repair) {
      out += repairs.text;
      if (repairs.mended + repairs.removed == 0) {
        out += std::string(Tr("No row breaks the form")) + "\n";
      } else {
        const std::string mended =
            Fill(TrN("%1 row", "%1 rows", repairs.mended), {std::to_string(repairs.mended)});
        const std::string removed = Fill(TrN("%1 empty row", "%1 empty rows", repairs.removed),
                                         {std::to_string(repairs.removed)});
        out += Fill(call.dry_run ? Tr("Would repair %1 that break the form and remove %2")
                                 : Tr("Repaired %1 that broke the form and removed %2"),
                    {mended, removed}) +
               "\n";
      }
    }
    out += folding.text;
    if (folded + folding.repeats_dropped > 0) {
      out += Fill(call.dry_run
                      ? TrN("Would fold %1 row into the first row asking its question, keeping "
                            "%2 of its answers (%3 dropped); %4 %5 would be left",
                            "Would fold %1 rows into the first row asking their question, keeping "
                            "%2 of their answers (%3 dropped); %4 %5 would be left",
                            folded)
                      : TrN("Folded %1 row into the first row asking its question, keeping %2 of "
                            "its answers (%3 dropped); %4 %5 left",
                            "Folded %1 rows into the first row asking their question, keeping %2 "
                            "of their answers (%3 dropped); %4 %5 left",
                            folded),
                  {std::to_string(folded), kept, dropped, std::to_string(left), of_all}) +
             "\n";
    } else if (!changes || !call.repair) {
      out += Fill(Tr("Nothing to tidy: every question has one row and no answer stands twice in "
                     "it; %1"),
                  {Fill(TrN("%1 row", "%1 rows", all), {std::to_string(all)})}) +
             "\n";
    }
    if (changes && !call.dry_run) {
      const std::string keep =
          KeepOldFiles(folder, Tr("; nothing was tidied"), {call.command_line, {knowledge.name}});
      knowledge.rows = std::move(tidy);
      progress.Stage(Tr("saving"));
      folder.SaveTogether({&knowledge});
      ForgetOldKeptCopies(folder.dir(), call.keep);
      out += KeptLine(keep);
    }
  }
  Print(ForStandardOutput(std::move(out)));
  return kDone;
}

}  // namespace besedka
