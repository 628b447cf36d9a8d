/*
 * Judges file contents by their rows: bytes are decoded into rows, then compared with the rows
 * from before a run and with what the run could have learned. The checks keep no state and stop at
 * the first fault, returning it as text, with "" for a pass. CheckWholeSave also fills the rows
 * that the growth and append checks take as their later state.
 */
#include "reliability/data_check.h"

#include <algorithm>

#include "formats/line_list_file.h"
#include "formats/rtf.h"
#include "platform/cp1251.h"

namespace besedka {
namespace {

// The cut comes before the conversion, while a character is still one byte, so it cannot split
// one.
std::string Shown(std::string_view row) {
  std::string utf8 = Cp1251ToUtf8(row.substr(0, 200));
  return "\"" + utf8 + (row.size() > 200 ? "...\"" : "\"");
}

// `tail` is one or more learned answers, each "phrase;" (at least one when
// `at_least_one`).
bool IsAnswers(std::string_view tail, const Learned& learned, bool at_least_one) {
  if (tail.empty()) return !at_least_one;
  while (!tail.empty()) {
    const size_t end = tail.find(';');
    // An answer without its closing ";" fails, so a row cut short is not accepted.
    if (end == tail.npos) return false;
    if (learned.phrases.count(std::string(tail.substr(0, end))) == 0) return false;
    tail.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace

std::string LoadRows(std::string_view bytes, FileRows* rows) {
  LineList list;
  if (!DecodeLineList(bytes, &list)) return "neither RTF nor text";
  *rows = list.ToVector();
  return "";
}

std::string CheckWholeSave(std::string_view bytes, FileRows* rows) {
  if (!IsRtf(bytes)) return "not an RTF document";
  LineList list;
  ReadRtf(bytes, &list);
  *rows = list.ToVector();
  std::string whole;
  WriteRtf(list, &whole);
  // Writing the decoded rows again must give the same bytes; a torn or mixed file may still
  // decode, but differs here.
  if (whole == bytes) return "";
  const size_t at = static_cast<size_t>(
      std::mismatch(whole.begin(), whole.end(), bytes.begin(), bytes.end()).first - whole.begin());
  return "not a whole save: " + std::to_string(bytes.size()) + " bytes, differs from the " +
         std::to_string(whole.size()) + " bytes written for its rows at byte " + std::to_string(at);
}

std::string CheckKnowledgeBaseGrowth(const FileRows& before, const FileRows& after,
                                     const Learned& learned) {
  if (before.empty()) return "";
  if (after.empty() || after[0] != before[0]) return "header row changed or lost";
  // Rows keep their order, apart from those that moved to the end.
  FileRows moved;
  // Walks both files together: a row of `before` that is not next in `after` is taken as moved.
  // With H,A,B,C before and H,A,C,"Bx;" after, B is set aside, C matches, and j stops at "Bx;".
  size_t j = 1;
  for (size_t i = 1; i < before.size(); ++i) {
    if (j < after.size() && after[j] == before[i]) {
      ++j;
    } else {
      moved.push_back(before[i]);
    }
  }
  std::vector<bool> matched(moved.size(), false);
  for (; j < after.size(); ++j) {
    const std::string& row = after[j];
    bool ok = false;
    // Each moved row can be claimed once, so two equal rows need two successors, and it must have
    // gained at least one answer.
    for (size_t m = 0; m < moved.size() && !ok; ++m) {
      if (!matched[m] && row.starts_with(moved[m]) &&
          IsAnswers(std::string_view(row).substr(moved[m].size()), learned, true)) {
        matched[m] = ok = true;
      }
    }
    // The search starts at 1, so a "^" opening the row does not count as the end of a question.
    const size_t caret = row.find('^', 1);
    if (!ok && caret != row.npos && learned.questions.count(row.substr(0, caret)) != 0) {
      ok = IsAnswers(std::string_view(row).substr(caret + 1), learned, false);
    }
    if (!ok) return "row " + std::to_string(j) + " " + Shown(row) + " is neither kept nor learned";
  }
  for (size_t m = 0; m < moved.size(); ++m) {
    if (!matched[m]) return "row lost: " + Shown(moved[m]);
  }
  return "";
}

std::string CheckAppended(const FileRows& before, const FileRows& after,
                          const std::set<std::string>* allowed) {
  if (after.size() < before.size()) {
    return "lost rows: " + std::to_string(before.size()) + " before, " +
           std::to_string(after.size()) + " after";
  }
  for (size_t i = 0; i < before.size(); ++i) {
    if (after[i] != before[i]) return "row " + std::to_string(i) + " changed: " + Shown(before[i]);
  }
  // Without `allowed` the added rows are not examined.
  for (size_t i = before.size(); allowed != nullptr && i < after.size(); ++i) {
    if (allowed->count(after[i]) == 0) return "row " + Shown(after[i]) + " was never sent";
  }
  return "";
}

std::string CheckTurnsInOrder(const FileRows& pools, const FileRows& words,
                              const std::vector<LearningTurn>& turns) {
  const auto in_pool = [&](const LearningTurn& turn) {
    return std::find(pools.begin(), pools.end(), turn.phrase) != pools.end();
  };
  const auto asked = [&](const LearningTurn& turn) {
    const std::string start = turn.question + "^";
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& row) { return row.starts_with(start); });
  };
  // Counts the unbroken run of turns, from the first, whose phrase is in a pool; no later turn may
  // have left a trace in either place.
  size_t pooled = 0;
  while (pooled < turns.size() && in_pool(turns[pooled])) ++pooled;
  for (size_t i = pooled; i < turns.size(); ++i) {
    if (in_pool(turns[i])) return "turn " + std::to_string(i) + " is in a pool, an earlier one not";
    if (asked(turns[i])) {
      return "turn " + std::to_string(i) + " is in the knowledge base and not in a pool";
    }
  }
  // The last pooled turn is exempt, as it may have been cut off before its second step: with
  // pooled = 3, turns 0 and 1 must be in the knowledge base. Writing i + 1 also keeps pooled = 0
  // from wrapping round.
  for (size_t i = 0; i + 1 < pooled; ++i) {
    if (!asked(turns[i])) {
      return "turn " + std::to_string(i) + " is missing from the knowledge base, a later one not";
    }
  }
  return "";
}

}  // namespace besedka
