// stats: what the program has learned, in numbers.
#include <cstdio>
#include <set>
#include <string>

#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/growth.h"
#include "cli/data/knowledge_rows.h"
#include "conversation/log_block.h"
#include "engine/data_files.h"
#include "platform/cp1251.h"
#include "platform/disk.h"

namespace besedka {
namespace {

std::string Line(std::string_view label, uintmax_t number, std::string_view note = "") {
  char text[160];
  std::snprintf(text, sizeof text, "  %-20s %8ju", std::string(label).c_str(), number);
  std::string line = text;
  if (!note.empty()) line += "  " + std::string(note);
  return line + "\n";
}

std::string KnowledgeStats(const LineList& rows) {
  uintmax_t answers = 0;
  uintmax_t duplicates = 0;
  uintmax_t unanswered = 0;
  uintmax_t bad = 0;
  std::set<std::string_view> questions;
  for (size_t i = 1; i < rows.Count(); ++i) {
    const RowParts parts = PartsOf(rows[i]);
    if (!ProblemsOf(rows[i]).empty()) ++bad;
    if (!parts.question) continue;
    if (!questions.insert(*parts.question).second) ++duplicates;
    if (parts.answers.empty()) ++unanswered;
    for (const AnswerSpan& answer : parts.answers) answers += answer.closed ? 1 : 0;
  }
  const uintmax_t question_rows = rows.Count() > 0 ? rows.Count() - 1 : 0;
  std::string out;
  out += Line("rows", rows.Count(),
              "the header and " + std::to_string(question_rows) + " learned phrases");
  out += Line("questions", questions.size(), "different ones");
  out += Line("duplicate questions", duplicates, "rows asking an earlier row's question again");
  out += Line("empty questions", unanswered, "rows with no answer yet (ending in \"^\")");
  out += Line("answers", answers);
  if (bad > 0) out += Line("bad rows", bad, "see 'besedka-data check'");
  return out;
}

std::string LogStats(const LineList& log) {
  const std::vector<std::string> times = LogBlockTimes(log);
  std::string note;
  if (!times.empty()) {
    note = "first " + Cp1251ToUtf8(times.front()) + ", last " + Cp1251ToUtf8(times.back());
  }
  return Line("blocks", times.size(), note) + Line("lines", log.Count());
}

// stats --growth: the chart alone.
int GrowthCommand(const Invocation& call) {
  DataFolder folder = DataFolder::Find(call.dir);
  LineList log;
  {
    DataLock lock(folder.disk());
    if (!folder.Has(kConversationLogName)) {
      throw Failure{Shown(folder.PathOf(kConversationLogName)) + " is missing"};
    }
    log = folder.Load(kConversationLogName).rows;
  }
  Print(GrowthChart(LoggedSessions(log)));
  return kDone;
}

}  // namespace

int StatsCommand(const Invocation& call) {
  if (call.growth) return GrowthCommand(call);
  DataFolder folder = DataFolder::Find(call.dir);
  std::string out = "Folder " + AbsolutePath(folder.dir()) + "\n";
  {
    // One consistent picture: no turn of a running Besedka half-way through.
    DataLock lock(folder.disk());
    out += "Knowledge base " + Shown(folder.PathOf(kKnowledgeBaseName)) + "\n";
    out += KnowledgeStats(folder.Load(kKnowledgeBaseName).rows);
    out += "Answer pools\n";
    for (std::string_view pool : {kQuestionPoolName, kStatementPoolName}) {
      if (folder.Has(pool)) {
        out += Line(pool, folder.Load(pool).rows.Count(), "rows");
      } else {
        out += "  " + std::string(pool) + " is missing\n";
      }
    }
    out += "Conversation log\n";
    if (folder.Has(kConversationLogName)) {
      out += LogStats(folder.Load(kConversationLogName).rows);
    } else {
      out += "  Log.Tavrin is missing (the program cannot write its log without it)\n";
    }
    out += "Files of " + Shown(folder.base()) + "\n";
    for (const std::string& name : folder.FileNames()) {
      try {
        const DataFile file = folder.Load(name);
        out += Line(name, file.bytes,
                    std::string("bytes, ") + std::to_string(file.rows.Count()) + " rows, " +
                        (file.rtf ? "RTF" : "text"));
      } catch (const Failure&) {
        // The program's own files must be readable; anything else the user
        // put there is only listed.
        if (IsProgramFile(name)) throw;
        out += "  " + name + " is not a data file\n";
      }
    }
  }
  Print(out);
  return kDone;
}

}  // namespace besedka
