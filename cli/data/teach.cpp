// teach: conversations written in a text file, learned as if they had been
// typed, each line after the one before it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/heap.h"
#include "cli/data/keep_old_files.h"
#include "cli/data/progress.h"
#include "cli/data/text_input.h"
#include "conversation/input_rule.h"
#include "engine/data_files.h"
#include "engine/knowledge_base.h"
#include "engine/teaching.h"
#include "formats/hash_key.h"
#include "formats/rtf.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "platform/file_io.h"
#include "store/disk.h"

namespace besedka {
namespace {

// The input field holds no more.
constexpr size_t kLongestPhrase = 255;
// Of a line of standard input, no more is kept: a phrase takes at most 3
// bytes a character in UTF-8, so a longer line is refused all the same.
constexpr size_t kKeptLineBytes = 1024;

std::string ReadInput(const std::string& path) {
  std::string bytes = ReadInputFile(path, kKeptLineBytes);
  if (IsRtf(bytes)) {
    throw Failure{Fill(Tr("%1 is an RTF document, not text; turn it into text with "
                          "'besedka-data show' first"),
                       {IsStandardStream(path) ? Tr("standard input") : path})};
  }
  return bytes;
}

// A line of nothing but spaces and tabs separates conversations too.
bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == line.npos; }

// Refuses the whole text for its first line that no phrase could be; tabs
// become blanks, as in the input field.
void CheckLines(std::vector<std::string>* all_lines) {
  std::vector<std::string>& lines = *all_lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = std::to_string(i + 1);
    if (const std::optional<char32_t> c = FirstControlCharacter(lines[i])) {
      throw Failure{Fill(Tr("line %1 holds the control character %2, which no phrase may hold. "
                            "Nothing was taught"),
                         {line, CodePointName(*c)})};
    }
    std::replace(lines[i].begin(), lines[i].end(), '\t', ' ');
    if (lines[i].size() > kLongestPhrase) {
      throw Failure{Fill(Tr("line %1 is %2 characters long; a phrase holds at most %3. Nothing "
                            "was taught"),
                         {line, std::to_string(lines[i].size()), std::to_string(kLongestPhrase)})};
    }
    if (!IsBlank(lines[i]) && lines[i].find('^') != std::string::npos) {
      throw Failure{Fill(Tr("line %1 holds \"^\", which ends a question in the knowledge base. "
                            "Nothing was taught"),
                         {line})};
    }
  }
}

DataFile LoadOrNew(const DataFolder& folder, std::string_view name) {
  if (folder.Has(name)) return folder.Load(name);
  return DataFile{std::string(name), folder.PathOf(name), true, 0, {}};
}

// The first few rows of `knowledge` asking what `old_questions` lacks, one a
// line, and how many more there are.
std::string NewQuestions(const LineList& knowledge,
                         const std::unordered_set<std::string, KeyedTextHash>& old_questions) {
  constexpr size_t kShown = 10;
  std::string text;
  size_t found = 0;
  for (size_t i = 1; i < knowledge.Count(); ++i) {
    const auto question = QuestionOf(knowledge[i]);
    if (!question || old_questions.contains(std::string(*question))) continue;
    if (found++ < kShown) {
      text += "  " + Fill(Tr("new question: %1"), {Cp1251ToUtf8(*question)}) + "\n";
    }
  }
  if (found > kShown) {
    text += "  " + Fill(Tr("... and %1 more"), {std::to_string(found - kShown)}) + "\n";
  }
  return text;
}

}  // namespace

int TeachCommand(const Invocation& call) {
  std::vector<std::string> lines;
  std::optional<Progress> progress;
  try {
    const std::string text = ReadInput(call.args[0]);
    // Taking the text apart is part of the work: the bar shows it, then
    // counts the lines taught, as the report does.
    progress.emplace(ProgressWanted(call.quiet, text.size() >= kBytesWorthABar), 0, "");
    progress->Reading(0, Tr("reading the text"));
    lines = TextRows(text, [&](double share) { progress->Reading(share, Tr("reading the text")); });
  } catch (Failure& failure) {
    failure.message += std::string("\n") + Tr("Nothing was taught");
    throw;
  }
  CheckLines(&lines);
  const std::string input =
      IsStandardStream(call.args[0]) ? std::string(Tr("standard input")) : Shown(call.args[0]);
  if (lines.empty()) throw Failure{Fill(Tr("%1 is empty. Nothing was taught"), {input})};
  if (std::all_of(lines.begin(), lines.end(), IsBlank)) {
    throw Failure{Fill(TrN("%1 holds no phrase to teach: its %2 line is blank. Nothing was taught",
                           "%1 holds no phrase to teach: all its %2 lines are blank. Nothing was "
                           "taught",
                           lines.size()),
                       {input, std::to_string(lines.size())})};
  }
  DataFolder folder = DataFolder::Find(call.dir);
  TeachingCounts counts;
  std::string kept;
  std::string shown;
  {
    DataLock lock(folder.disk());
    if (!call.dry_run) folder.RequireLock();
    progress->Reading(0, Tr("reading the knowledge base"));
    DataFile knowledge = folder.Load(kKnowledgeBaseName);
    DataFile question_pool = LoadOrNew(folder, kQuestionPoolName);
    DataFile statement_pool = LoadOrNew(folder, kStatementPoolName);
    const size_t knowledge_rows = knowledge.rows.Count();
    // A dry run shows the first new questions: those no row asked before.
    std::unordered_set<std::string, KeyedTextHash> old_questions;
    if (call.dry_run) {
      for (std::string_view row : knowledge.rows) {
        if (const auto question = QuestionOf(row)) old_questions.emplace(*question);
      }
    }
    const size_t pool_rows[2] = {question_pool.rows.Count(), statement_pool.rows.Count()};
    Teacher teacher(std::move(knowledge.rows), std::move(question_pool.rows),
                    std::move(statement_pool.rows));
    // Lines taught, as the report counts them: blank ones are not.
    const size_t phrases = static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [](const std::string& l) { return !IsBlank(l); }));
    progress->Begin(phrases, TrN("%1/%2 line", "%1/%2 lines", phrases));
    for (const std::string& line : lines) {
      if (IsBlank(line)) {
        teacher.EndConversation();
      } else {
        teacher.Teach(line);
        progress->Show(teacher.counts().lines);
      }
    }
    progress->Stage(Tr("saving"));
    counts = teacher.counts();
    Teacher::Result taught = teacher.Finish();
    if (call.dry_run) shown = NewQuestions(taught.knowledge, old_questions);
    const bool knowledge_changed =
        counts.questions + counts.answers > 0 || taught.knowledge.Count() != knowledge_rows;
    knowledge.rows = std::move(taught.knowledge);
    question_pool.rows = std::move(taught.question_pool);
    statement_pool.rows = std::move(taught.statement_pool);
    std::vector<DataFile*> changed;
    if (knowledge_changed) changed.push_back(&knowledge);
    if (question_pool.rows.Count() != pool_rows[0]) changed.push_back(&question_pool);
    if (statement_pool.rows.Count() != pool_rows[1]) changed.push_back(&statement_pool);
    if (!changed.empty() && !call.dry_run) {
      std::vector<std::string> names;
      for (const DataFile* file : changed) names.push_back(file->name);
      kept = KeepOldFiles(folder, Tr("; nothing was taught"), {call.command_line, names});
      folder.SaveTogether(changed);
      ForgetOldKeptCopies(folder.dir(), call.keep);
    }
    progress->Done();
  }
  // Each count its own form: one, a few or many.
  const auto n = [](size_t count) { return std::to_string(count); };
  const size_t c[] = {counts.conversations, counts.lines, counts.questions, counts.answers,
                      counts.pool_rows};
  Print(shown +
        Fill(call.dry_run ? Tr("Would teach %1, %2: %3, %4, %5") : Tr("Taught %1, %2: %3, %4, %5"),
             {Fill(TrN("%1 conversation", "%1 conversations", c[0]), {n(c[0])}),
              Fill(TrN("%1 line", "%1 lines", c[1]), {n(c[1])}),
              Fill(TrN("%1 new question", "%1 new questions", c[2]), {n(c[2])}),
              Fill(TrN("%1 new answer", "%1 new answers", c[3]), {n(c[3])}),
              Fill(TrN("%1 new pool row", "%1 new pool rows", c[4]), {n(c[4])})}) +
        "\n" + (kept.empty() ? "" : KeptLine(kept)));
  return kDone;
}

}  // namespace besedka
