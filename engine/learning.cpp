#include "engine/learning.h"

#include <memory>

#include "engine/data_files.h"
#include "engine/knowledge_base.h"
#include "engine/random_row.h"
#include "engine/text.h"
#include "platform/file_error.h"

namespace besedka {
namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::string OneLine(std::string_view text) {
  while (!text.empty() && IsLineBreak(text.back())) text.remove_suffix(1);
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsLineBreak(text[i])) {
      line.push_back(text[i]);
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    line.push_back(' ');
  }
  return line;
}

std::string StoredPhrase(std::string_view input_text) {
  const std::string line = OneLine(input_text);
  return line.empty() ? line : FormattedPhrase(line);
}

const char* DrawnPool(std::string_view phrase) {
  return !phrase.empty() && phrase.back() == '?' ? kQuestionPoolFile : kStatementPoolFile;
}

const char* TargetPool(std::string_view previous_reply) {
  return previous_reply.find('?') != previous_reply.npos ? kQuestionPoolFile : kStatementPoolFile;
}

bool PoolHolds(RowFile* pool, std::string_view phrase) { return pool->Holds(phrase, 1); }

Learning::Learning(Disk* disk, Random* random, LineList* knowledge_buffer)
    : disk_(disk), random_(random), knowledge_(knowledge_buffer) {}

void Learning::AnswerAndLearn(const LearningInput& input, std::string* current_reply) {
  std::unique_ptr<RowFile> pool = disk_->LoadRowFile(DrawnPool(input.phrase));
  *current_reply = RandomRow(pool.get(), random_);
  const char* pool_to_save = nullptr;
  if (!PoolHolds(pool.get(), input.phrase)) {
    // Without a previous reply there is nothing the phrase answers.
    if (input.previous_reply_raw.empty()) return;
    pool_to_save = TargetPool(input.previous_reply_raw);
    pool.reset();
    pool = disk_->LoadRowFile(pool_to_save);
    pool->Add(input.stored_phrase);
  }
  if (!SavesCanWait(input, pool_to_save)) {
    SavePool(pool_to_save, pool.get());
    LearnSavingEachChange(input);
    return;
  }
  Learn(input, pool_to_save, pool.get());
}

void Learning::SavePool(const char* pool_to_save, RowFile* pool) {
  if (pool_to_save == nullptr) return;
  size_t saved = 0;
  disk_->SaveRtfTogether({{pool_to_save, nullptr, pool}}, &saved);
}

void Learning::LearnIntoKnowledgeBase(const LearningInput& input) {
  if (!SavesCanWait(input, nullptr)) {
    LearnSavingEachChange(input);
    return;
  }
  Learn(input, nullptr, nullptr);
}

bool Learning::SavesCanWait(const LearningInput& input, const char* pool_to_save) {
  // A NUL byte does not come back from the file: the association must see
  // the new row as the file gives it back. And a pool that is the knowledge
  // base under another name must be saved before the knowledge base is read.
  return input.stored_phrase.find('\0') == std::string::npos &&
         (pool_to_save == nullptr || !disk_->SameFile(pool_to_save, kKnowledgeBaseFile));
}

void Learning::Learn(const LearningInput& input, const char* pool_to_save, RowFile* pool) {
  // The pool's new row waits to be saved together with the knowledge base.
  // Wherever the turn ends before the knowledge base changes, the pool is
  // saved alone, so that it keeps its change as if saved at once.
  const auto save_pool_alone = [&] { SavePool(pool_to_save, pool); };
  try {
    disk_->Load(kKnowledgeBaseFile, knowledge_);
  } catch (const FileError&) {
    save_pool_alone();
    throw;
  }
  std::string question = input.stored_phrase;
  UpperCase(&question);
  if (FindQuestionRow(*knowledge_, input.current_input) != 0) {
    save_pool_alone();
    return;
  }

  knowledge_->Add(question + "^");
  std::vector<Disk::RtfSave> saves;
  if (pool_to_save != nullptr) saves.push_back({pool_to_save, nullptr, pool});
  saves.push_back({kKnowledgeBaseFile, knowledge_});
  const size_t asked = input.previous_reply_upper.empty()
                           ? 0
                           : FindQuestionRow(*knowledge_, input.previous_reply_upper);
  size_t saved = 0;
  if (asked == 0) {
    disk_->SaveRtfTogether(saves, &saved);
    return;
  }

  // The phrase answers what the computer said before: it joins the first row
  // asking that, and the row moves to the end. One save holds both the new
  // row and the move.
  const std::string row((*knowledge_)[asked]);
  knowledge_->Delete(asked);
  knowledge_->Add(row + input.stored_phrase + ";");
  try {
    disk_->SaveRtfTogether(saves, &saved);
  } catch (const FileError&) {
    if (saved + 1 < saves.size()) throw;  // the pool failed: nothing after it happens
    // The knowledge base could not take both changes: it keeps the new row
    // if it can, as when each change was saved on its own; the error is
    // the same either way.
    LineList with_new_row;
    for (size_t i = 0; i + 1 < knowledge_->Count(); ++i) {
      if (i == asked) with_new_row.Add(row);
      with_new_row.Add((*knowledge_)[i]);
    }
    if (asked + 1 == knowledge_->Count()) with_new_row.Add(row);
    try {
      disk_->SaveRtf(kKnowledgeBaseFile, with_new_row);
    } catch (const FileError&) {
      *knowledge_ = std::move(with_new_row);
      throw;
    }
    throw;
  }
}

void Learning::LearnSavingEachChange(const LearningInput& input) {
  disk_->Load(kKnowledgeBaseFile, knowledge_);
  std::string question = input.stored_phrase;
  UpperCase(&question);
  if (FindQuestionRow(*knowledge_, input.current_input) != 0) return;

  knowledge_->Add(question + "^");
  disk_->SaveRtf(kKnowledgeBaseFile, *knowledge_);
  disk_->Load(kKnowledgeBaseFile, knowledge_);
  if (input.previous_reply_upper.empty()) return;

  const size_t asked = FindQuestionRow(*knowledge_, input.previous_reply_upper);
  if (asked == 0) return;
  disk_->Load(kKnowledgeBaseFile, knowledge_);
  if (asked >= knowledge_->Count()) return;
  std::string row((*knowledge_)[asked]);
  knowledge_->Delete(asked);
  knowledge_->Add(row + input.stored_phrase + ";");
  disk_->SaveRtf(kKnowledgeBaseFile, *knowledge_);
}

}  // namespace besedka
