#include "conversation/conversation.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "conversation/log_block.h"
#include "engine/data_files.h"
#include "engine/word_lists.h"

namespace besedka {
namespace {

// The exit step names the knowledge base with a small "d", and its error
// message shows that spelling; the name is matched without regard to case,
// so it is the same file.
constexpr char kKnowledgeBaseAtExit[] = "Base\\Words.dat";

// The learned-phrase count: every row but the header.
int64_t LearnedCount(const LineList& knowledge_base) {
  return std::max<int64_t>(0, static_cast<int64_t>(knowledge_base.Count()) - 1);
}

}  // namespace

void DialogueView::Append(const std::string& text, Rgb colour) {
  LineList pieces;
  pieces.Add(text);
  for (std::string_view piece : pieces) {
    texts_.AddRow(piece);
    colours_.push_back(colour);
    if (observer_) observer_->LineAppended(ViewLine{std::string(piece), colour});
  }
}

void DialogueView::DeleteLast() {
  if (texts_.Empty()) return;
  texts_.Delete(texts_.Count() - 1);
  colours_.pop_back();
  if (observer_) observer_->LastLineDeleted();
}

void DialogueView::Clear() {
  texts_.Clear();
  colours_.clear();
  if (observer_) observer_->Cleared();
}

void DialogueView::SwapLines(DialogueView* other) {
  std::swap(texts_, other->texts_);
  std::swap(colours_, other->colours_);
}

std::string DialogueView::ComparisonLine() const {
  return texts_.Count() < 2 ? std::string() : std::string(texts_[texts_.Count() - 2]);
}

Conversation::Conversation(Disk* disk, Clock* clock, Random* random)
    : disk_(disk),
      clock_(clock),
      random_(random),
      engine_(disk, clock, random),
      self_dialogue_buffer_(BuiltInAbuseList()) {}

bool Conversation::Send(const std::string& input_field) {
  if (!Reply(input_field)) return false;
  return EndTurn();
}

bool Conversation::Reply(const std::string& input) {
  // The engine holds the folder lock through the turn's file steps; what
  // follows touches no file.
  const std::string phrase =
      engine_.Answer(input, view_.ComparisonLine(), self_dialogue_buffer_, &state_);
  if (phrase.empty()) return false;  // no phrase, no turn

  view_.Append(phrase, colours_.user);
  transcript_.Add(kUserPrefix + phrase);
  view_.Append(state_.current_reply, colours_.cpu);
  transcript_.Add(kCpuPrefix + state_.current_reply);
  return true;
}

bool Conversation::EndTurn() {
  state_.previous_reply_raw = state_.current_reply;
  state_.previous_reply_upper = state_.current_reply;
  state_.idle_counter = 0;
  return ReplyEngine::IsFarewell(state_.current_input);
}

void Conversation::Undo() {
  view_.DeleteLast();
  if (!transcript_.Empty()) transcript_.Delete(transcript_.Count() - 1);
}

void Conversation::NewDialogue() {
  view_.Clear();
  transcript_.Clear();
}

void Conversation::Exit() {
  DataLock lock(disk_);
  // The exit step uses the engine's working buffers instead of copies of its
  // own: every turn loads them afresh from the files, so nothing is lost by
  // overwriting them, and a million-row knowledge base is not held twice
  // while the log is written.
  LineList& log = engine_.log_buffer();
  LineList& knowledge_base = engine_.exit_count_buffer();
  disk_->Load(kConversationLogFile, &log);
  disk_->Load(kKnowledgeBaseAtExit, &knowledge_base);
  // One reading of the clock, so that date and time never straddle midnight.
  AppendLogBlock(clock_->Now(), LearnedCount(knowledge_base), transcript_, &log);
  disk_->SaveRtf(kConversationLogFile, log);
}

int64_t Conversation::LoadKnowledgeBase() {
  LineList& knowledge_base = engine_.knowledge_buffer();
  // The start-up load spells it as the reply turn does: its error box says so.
  disk_->Load(kKnowledgeBaseFile, &knowledge_base);
  return LearnedCount(knowledge_base);
}

void Conversation::PreloadKnowledgeBase(const std::function<void()>& read) {
  disk_->Preload(kKnowledgeBaseFile, &engine_.knowledge_buffer(), read);
}

bool Conversation::IdleTick() {
  const int32_t threshold = DrawIdleThreshold(clock_, random_, clock_waiter_);
  // While the remark file is missing the count keeps growing; it must not wrap.
  if (state_.idle_counter < std::numeric_limits<int32_t>::max()) ++state_.idle_counter;
  if (state_.idle_counter < threshold) return false;

  LineList& remarks = engine_.remark_buffer();
  disk_->Load(kRemarkFile, &remarks);
  const int32_t row = random_->Draw(static_cast<int32_t>(remarks.Count()));
  state_.current_reply = remarks.Empty() ? std::string() : remarks[static_cast<size_t>(row)];
  view_.Append(state_.current_reply, colours_.general);
  state_.idle_counter = 0;
  return true;
}

void Conversation::SwapDialogue(Dialogue* dialogue) {
  view_.SwapLines(&dialogue->view);
  std::swap(transcript_, dialogue->transcript);
  std::swap(state_, dialogue->state);
}

std::string Conversation::SelfDialogueText() const {
  std::string text;
  for (size_t i = 0; i < self_dialogue_buffer_.Count(); ++i) {
    if (i > 0) text += "\r\n";
    text += self_dialogue_buffer_[i];
  }
  if (self_dialogue_ends_with_line_break_ && !self_dialogue_buffer_.Empty()) text += "\r\n";
  return text;
}

void Conversation::SetSelfDialogueLine(std::string line) {
  self_dialogue_buffer_.Clear();
  self_dialogue_buffer_.AddRow(line);
  self_dialogue_ends_with_line_break_ = false;
}

void Conversation::SetSelfDialogueText(std::string_view text) {
  self_dialogue_buffer_.Clear();
  SplitLines(text, &self_dialogue_buffer_);
  self_dialogue_ends_with_line_break_ =
      !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

}  // namespace besedka
