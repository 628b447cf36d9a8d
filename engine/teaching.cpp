#include "engine/teaching.h"

#include <optional>
#include <utility>

#include "engine/data_files.h"
#include "engine/knowledge_base.h"
#include "engine/learning.h"
#include "engine/text.h"

namespace besedka {
namespace {

// A header for a knowledge base that had none: row 0 is never read.
constexpr char kHeader[] = "Besedka knowledge base";

// The row already holds `answer` as one of its answers.
bool HoldsAnswer(std::string_view row, size_t question_size, std::string_view answer) {
  const std::string_view answers = row.substr(question_size);  // from the "^"
  for (size_t at = 0; at < answers.size(); at = answers.find(';', at + 1)) {
    if (at == answers.npos) break;
    const std::string_view rest = answers.substr(at + 1);
    if (rest.starts_with(answer) && rest.size() > answer.size() && rest[answer.size()] == ';') {
      return true;
    }
  }
  return false;
}

}  // namespace

QuestionIndex::QuestionIndex(std::vector<std::string> rows) {
  slots_.reserve(rows.size());
  for (std::string& row : rows) Add(std::move(row));
}

void QuestionIndex::Link(size_t slot) {
  if (slot == 0) return;  // the header asks nothing
  const std::optional<std::string_view> question = QuestionOf(slots_[slot]);
  if (!question) return;
  const auto [chain, added] = chains_.try_emplace(std::string(*question), Chain{slot, slot});
  if (added) return;
  next_[chain->second.tail] = slot;
  chain->second.tail = slot;
}

std::string* QuestionIndex::FirstAsking(std::string_view question) {
  const auto chain = chains_.find(std::string(question));
  return chain == chains_.end() ? nullptr : &slots_[chain->second.head];
}

std::vector<const std::string*> QuestionIndex::AllAsking(std::string_view question) const {
  std::vector<const std::string*> rows;
  const auto chain = chains_.find(std::string(question));
  if (chain == chains_.end()) return rows;
  for (size_t slot = chain->second.head; slot != kNone; slot = next_[slot]) {
    rows.push_back(&slots_[slot]);
  }
  return rows;
}

void QuestionIndex::Add(std::string row) {
  slots_.push_back(std::move(row));
  dead_.push_back(false);
  next_.push_back(kNone);
  ++live_;
  Link(slots_.size() - 1);
}

void QuestionIndex::MoveFirstToEnd(std::string_view question) {
  const auto chain = chains_.find(std::string(question));
  if (chain == chains_.end()) return;
  const size_t from = chain->second.head;
  std::string row = std::move(slots_[from]);
  dead_[from] = true;
  slots_.push_back(std::move(row));
  dead_.push_back(false);
  next_.push_back(kNone);
  const size_t to = slots_.size() - 1;
  // The moved row is now the last of its question; the next one, if any,
  // becomes the first.
  if (next_[from] == kNone) {
    chain->second = Chain{to, to};
  } else {
    chain->second.head = next_[from];
    next_[chain->second.tail] = to;
    chain->second.tail = to;
  }
}

std::vector<std::string> QuestionIndex::TakeRows() {
  std::vector<std::string> rows;
  rows.reserve(live_);
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!dead_[i]) rows.push_back(std::move(slots_[i]));
  }
  chains_.clear();
  return rows;
}

Teacher::Teacher(LineList knowledge, LineList question_pool, LineList statement_pool)
    : knowledge_(knowledge.ToVector()) {
  if (knowledge_.Count() == 0) knowledge_.Add(kHeader);
  pools_[0].rows = std::move(question_pool);
  pools_[1].rows = std::move(statement_pool);
  for (Pool& pool : pools_) {
    // Every row, row 0 included: teaching again must add nothing.
    for (std::string_view row : pool.rows) pool.held.emplace(row);
  }
}

void Teacher::EndConversation() { previous_.clear(); }

void Teacher::Teach(std::string_view line) {
  const std::string phrase = FormattedPhrase(line);
  std::string question = phrase;
  UpperCase(&question);
  if (previous_.empty()) ++counts_.conversations;
  ++counts_.lines;
  if (knowledge_.FirstAsking(question) == nullptr) {
    knowledge_.Add(question + "^");
    ++counts_.questions;
  }
  if (!previous_.empty()) {
    Pool& pool = pools_[std::string_view(TargetPool(previous_)) == kQuestionPoolFile ? 0 : 1];
    if (pool.held.insert(phrase).second) {
      pool.rows.Add(phrase);
      ++counts_.pool_rows;
    }
    std::string asked = previous_;
    UpperCase(&asked);
    // The line before was taught just now, so a row asks it.
    bool held = false;
    for (const std::string* row : knowledge_.AllAsking(asked)) {
      held = held || HoldsAnswer(*row, asked.size(), phrase);
    }
    std::string* row = knowledge_.FirstAsking(asked);
    if (row != nullptr && !held) {
      // An unclosed last answer of a broken row would swallow the new one.
      if (row->back() != ';' && row->back() != '^') row->push_back(';');
      *row += phrase + ";";
      knowledge_.MoveFirstToEnd(asked);
      ++counts_.answers;
    }
  }
  previous_ = phrase;
}

Teacher::Result Teacher::Finish() {
  return Result{LineList(knowledge_.TakeRows()), std::move(pools_[0].rows),
                std::move(pools_[1].rows)};
}

}  // namespace besedka
