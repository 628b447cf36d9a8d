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

QuestionIndex::QuestionIndex(LineList rows) : slots_(std::move(rows)) {
  dead_.assign(slots_.Count(), false);
  next_.assign(slots_.Count(), kNone);
  live_ = slots_.Count();
  chain_of_.Reserve(slots_.Count());
  for (size_t slot = 0; slot < slots_.Count(); ++slot) Link(slot);
}

size_t QuestionIndex::ChainOf(std::string_view question) const {
  return chain_of_.Find(question, TextTable::Hash(question), [this](size_t chain) {
    // A chain's rows all ask its question: the head's is as good as any.
    return *QuestionOf(slots_[chains_[chain].head]);
  });
}

void QuestionIndex::Link(size_t slot) {
  if (slot == 0) return;  // the header asks nothing
  const std::optional<std::string_view> question = QuestionOf(slots_[slot]);
  if (!question) return;
  const size_t chain = ChainOf(*question);
  if (chain == kNone) {
    chains_.push_back(Chain{slot, slot});
    chain_of_.Insert(TextTable::Hash(*question), chains_.size() - 1);
    return;
  }
  next_[chains_[chain].tail] = slot;
  chains_[chain].tail = slot;
}

std::optional<std::string_view> QuestionIndex::FirstAsking(std::string_view question) const {
  const size_t chain = ChainOf(question);
  if (chain == kNone) return std::nullopt;
  return slots_[chains_[chain].head];
}

void QuestionIndex::Add(std::string_view row) {
  slots_.AddRow(row);
  dead_.push_back(false);
  next_.push_back(kNone);
  ++live_;
  Link(slots_.Count() - 1);
}

void QuestionIndex::MoveFirstToEnd(std::string_view question, std::string_view row) {
  const size_t found = ChainOf(question);
  if (found == kNone) return;
  Chain& chain = chains_[found];
  const size_t from = chain.head;
  // Emptied: its bytes count as the list's waste, gone at its next compaction.
  slots_.Set(from, {});
  dead_[from] = true;
  slots_.AddRow(row);
  dead_.push_back(false);
  next_.push_back(kNone);
  const size_t to = slots_.Count() - 1;
  // The moved row is now the last of its question; the next one, if any,
  // becomes the first.
  if (next_[from] == kNone) {
    chain = Chain{to, to};
  } else {
    chain.head = next_[from];
    next_[chain.tail] = to;
    chain.tail = to;
  }
}

LineList QuestionIndex::TakeRows() {
  // The live rows close up in place: no second list of them.
  slots_.DeleteMarked(dead_);
  dead_.clear();
  next_.clear();
  chains_.clear();
  chain_of_ = TextTable();
  return std::move(slots_);
}

Teacher::Teacher(LineList knowledge, LineList question_pool, LineList statement_pool)
    : knowledge_(std::move(knowledge)) {
  if (knowledge_.Count() == 0) knowledge_.Add(kHeader);
  pools_[0].rows = std::move(question_pool);
  pools_[1].rows = std::move(statement_pool);
  for (Pool& pool : pools_) {
    // Every row, row 0 included: teaching again must add nothing.
    pool.held.Reserve(pool.rows.Count());
    for (size_t i = 0; i < pool.rows.Count(); ++i) {
      pool.held.Insert(TextTable::Hash(pool.rows[i]), i);
    }
  }
}

void Teacher::EndConversation() {
  previous_.clear();
  previous_asked_.clear();
}

void Teacher::Teach(std::string_view line) {
  std::string phrase = FormattedPhrase(line);
  std::string question = phrase;
  UpperCase(&question);
  if (previous_.empty()) ++counts_.conversations;
  ++counts_.lines;
  if (!knowledge_.FirstAsking(question)) {
    knowledge_.Add(question + "^");
    ++counts_.questions;
  }
  if (!previous_.empty()) {
    Pool& pool = pools_[std::string_view(TargetPool(previous_)) == kQuestionPoolFile ? 0 : 1];
    const uint64_t hash = TextTable::Hash(phrase);
    const auto text_of = [&pool](size_t row) { return std::string_view(pool.rows[row]); };
    if (pool.held.Find(phrase, hash, text_of) == TextTable::kNone) {
      pool.rows.Add(phrase);
      pool.held.Insert(hash, pool.rows.Count() - 1);
      ++counts_.pool_rows;
    }
    // The line before was taught just now, so a row asks it.
    const size_t question_size = previous_asked_.size();
    const bool held = knowledge_.AnyAsking(previous_asked_, [&](std::string_view row) {
      return HoldsAnswer(row, question_size, phrase);
    });
    const std::optional<std::string_view> first =
        held ? std::nullopt : knowledge_.FirstAsking(previous_asked_);
    if (first) {
      std::string row(*first);
      AppendAnswer(&row, phrase);
      knowledge_.MoveFirstToEnd(previous_asked_, row);
      ++counts_.answers;
    }
  }
  previous_ = std::move(phrase);
  previous_asked_ = std::move(question);
}

Teacher::Result Teacher::Finish() {
  return Result{knowledge_.TakeRows(), std::move(pools_[0].rows), std::move(pools_[1].rows)};
}

}  // namespace besedka
