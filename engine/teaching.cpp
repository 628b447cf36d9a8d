#include "engine/teaching.h"

#include <algorithm>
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

// From this length on, a row given an answer is kept outside the list, so
// that each further answer costs its own length and not the row's.
constexpr size_t kLongRow = 4096;

// The key of an answer of question `number`: the number's 4 bytes, then the
// answer.
std::string AnswerKey(size_t number, std::string_view answer) {
  std::string key(4 + answer.size(), '\0');
  for (int i = 0; i < 4; ++i) key[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  key.replace(4, answer.size(), answer);
  return key;
}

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
    return *QuestionOf(Row(chains_[chain].head));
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

std::string_view QuestionIndex::Row(size_t slot) const {
  if (!long_rows_.empty()) {
    const auto found = long_rows_.find(slot);
    if (found != long_rows_.end()) return found->second;
  }
  return slots_[slot];
}

std::optional<std::string_view> QuestionIndex::FirstAsking(std::string_view question) const {
  const size_t chain = ChainOf(question);
  if (chain == kNone) return std::nullopt;
  return Row(chains_[chain].head);
}

void QuestionIndex::Add(std::string_view row) {
  slots_.AddRow(row);
  dead_.push_back(false);
  next_.push_back(kNone);
  ++live_;
  Link(slots_.Count() - 1);
}

size_t QuestionIndex::MoveHeadToEnd(size_t found) {
  Chain& chain = chains_[found];
  const size_t from = chain.head;
  // Emptied: its bytes count as the list's waste, gone at its next compaction.
  slots_.Set(from, {});
  dead_[from] = true;
  slots_.AddRow({});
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
  return to;
}

void QuestionIndex::MoveFirstToEnd(std::string_view question, std::string_view row) {
  const size_t found = ChainOf(question);
  if (found == kNone) return;
  long_rows_.erase(chains_[found].head);
  const size_t to = MoveHeadToEnd(found);
  slots_.Set(to, row);
  bytes_copied_ += row.size();
}

void QuestionIndex::AppendToFirst(std::string_view question, std::string_view answer) {
  const size_t found = ChainOf(question);
  if (found == kNone) return;
  std::string row;
  const auto long_row = long_rows_.find(chains_[found].head);
  if (long_row != long_rows_.end()) {
    row = std::move(long_row->second);
    long_rows_.erase(long_row);
  } else {
    row = slots_[chains_[found].head];
    bytes_copied_ += row.size();
  }
  AppendAnswer(&row, answer);
  const size_t to = MoveHeadToEnd(found);
  if (row.size() >= kLongRow) {
    long_rows_.emplace(to, std::move(row));
  } else {
    slots_.Set(to, row);
    bytes_copied_ += row.size();
  }
}

LineList QuestionIndex::TakeRows() {
  for (auto& [slot, row] : long_rows_) slots_.Set(slot, row);
  long_rows_.clear();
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
    if (!Held(phrase)) {
      const size_t number = knowledge_.QuestionNumber(previous_asked_);
      const std::string_view row = *knowledge_.FirstAsking(previous_asked_);
      const size_t caret = previous_asked_.size();
      if (row.size() > caret + 1 && row.back() != ';') {
        // Its last answer, unclosed until now, gets its ";" (AppendAnswer).
        size_t delimiter = row.rfind(';');
        if (delimiter == row.npos || delimiter < caret) delimiter = caret;
        bytes_read_ += row.size() - delimiter;
        KnowAnswer(number, row.substr(delimiter + 1));
      }
      knowledge_.AppendToFirst(previous_asked_, phrase);
      KnowAnswers(number, "^" + phrase + ";", 0);
      ++counts_.answers;
    }
  }
  previous_ = std::move(phrase);
  previous_asked_ = std::move(question);
}

bool Teacher::Held(std::string_view phrase) {
  const size_t number = knowledge_.QuestionNumber(previous_asked_);
  if (number == QuestionIndex::kNone) return false;
  if (number >= answers_known_.size()) answers_known_.resize(number + 1, false);
  const size_t caret = previous_asked_.size();
  if (!answers_known_[number]) {
    answers_known_[number] = true;
    knowledge_.AnyAsking(previous_asked_, [&](std::string_view row) {
      KnowAnswers(number, row, caret);
      return false;
    });
  }
  // A phrase with ";" is held only as answers side by side, each of them
  // known: when one is not, no row holds it.
  bool all_known = true;
  for (size_t begin = 0; all_known;) {
    const size_t end = std::min(phrase.find(';', begin), phrase.size());
    const std::string key = AnswerKey(number, phrase.substr(begin, end - begin));
    bytes_read_ += key.size();
    all_known = Known(key, TextTable::Hash(key));
    if (end == phrase.size()) break;
    begin = end + 1;
  }
  if (!all_known) return false;
  if (phrase.find(';') == phrase.npos) return true;
  // Rare: whether they stand side by side is read from the rows.
  return knowledge_.AnyAsking(previous_asked_, [&](std::string_view row) {
    bytes_read_ += row.size() - caret;
    return HoldsAnswer(row, caret, phrase);
  });
}

void Teacher::KnowAnswers(size_t number, std::string_view row, size_t caret) {
  bytes_read_ += row.size() - caret;
  size_t begin = caret + 1;
  for (size_t end = row.find(';', begin); end != row.npos; end = row.find(';', begin)) {
    KnowAnswer(number, row.substr(begin, end - begin));
    begin = end + 1;
  }
}

void Teacher::KnowAnswer(size_t number, std::string_view answer) {
  const std::string key = AnswerKey(number, answer);
  const uint64_t hash = TextTable::Hash(key);
  if (Known(key, hash)) return;
  known_spans_.emplace_back(known_keys_.size(), key.size());
  known_keys_ += key;
  known_answers_.Insert(hash, known_spans_.size() - 1);
}

bool Teacher::Known(std::string_view key, uint64_t hash) const {
  const auto key_of = [this](size_t n) {
    return std::string_view(known_keys_).substr(known_spans_[n].first, known_spans_[n].second);
  };
  return known_answers_.Find(key, hash, key_of) != TextTable::kNone;
}

Teacher::Result Teacher::Finish() {
  return Result{knowledge_.TakeRows(), std::move(pools_[0].rows), std::move(pools_[1].rows)};
}

}  // namespace besedka
