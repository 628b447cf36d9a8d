#include "engine/learning.h"

#include "engine/data_files.h"
#include "engine/knowledge_base.h"
#include "engine/random_row.h"
#include "engine/text.h"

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

bool PoolHolds(const LineList& pool, std::string_view phrase) {
  for (size_t row = 1; row < pool.Count(); ++row) {
    if (pool[row] == phrase) return true;
  }
  return false;
}

Learning::Learning(Disk* disk, Random* random, LineList* knowledge_buffer, LineList* pool_buffer)
    : disk_(disk), random_(random), knowledge_(knowledge_buffer), pool_(pool_buffer) {}

void Learning::AnswerAndLearn(const LearningInput& input, std::string* current_reply) {
  disk_->Load(DrawnPool(input.phrase), pool_);
  *current_reply = RandomRow(*pool_, random_);
  if (!PoolHolds(*pool_, input.phrase)) {
    // Without a previous reply there is nothing the phrase answers.
    if (input.previous_reply_raw.empty()) return;
    const char* target = TargetPool(input.previous_reply_raw);
    disk_->Load(target, pool_);
    pool_->Add(input.stored_phrase);
    disk_->SaveRtf(target, *pool_);
  }
  LearnIntoKnowledgeBase(input);
}

void Learning::LearnIntoKnowledgeBase(const LearningInput& input) {
  disk_->Load(kKnowledgeBaseFile, knowledge_);
  std::string question = input.stored_phrase;
  UpperCase(&question);
  if (FindQuestionRow(*knowledge_, input.current_input) != 0) return;

  knowledge_->Add(question + "^");
  disk_->SaveRtf(kKnowledgeBaseFile, *knowledge_);
  disk_->Load(kKnowledgeBaseFile, knowledge_);
  if (input.previous_reply_upper.empty()) return;

  // The phrase answers what the computer said before: it joins the first row
  // asking that, and the row moves to the end.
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
