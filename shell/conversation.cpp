/*
 * Changes the list of dialogue lines first and then tells the observer, if one is set, so a
 * callback sees the list already updated.
 */
#include "shell/conversation.h"

namespace besedka {

void DialogueView::Append(const std::string& text, Rgb colour) {
  LineList pieces;
  pieces.Add(text);
  for (auto& piece : pieces.lines()) {
    lines_.push_back(ViewLine{std::move(piece), colour});
    // The reference points into lines_, where a later push_back may move the elements, so an
    // observer must copy what it keeps.
    if (observer_) observer_->LineAppended(lines_.back());
  }
}

void DialogueView::DeleteLast() {
  if (lines_.empty()) return;
  lines_.pop_back();
  if (observer_) observer_->LastLineDeleted();
}

void DialogueView::Clear() {
  lines_.clear();
  if (observer_) observer_->Cleared();
}

std::string DialogueView::ComparisonLine() const {
  // With fewer than two lines the unsigned size() - 2 would wrap.
  return lines_.size() < 2 ? std::string() : lines_[lines_.size() - 2].text;
}

Conversation::Conversation(Disk* disk, Clock* clock, Random* random)
    : disk_(disk), clock_(clock), engine_(disk, clock, random) {}

bool Conversation::Send(const std::string&) {
  (void)disk_;
  (void)clock_;
  return false;
}
void Conversation::Undo() {}
void Conversation::NewDialogue() {}
void Conversation::Exit() {}
int64_t Conversation::LoadKnowledgeBase() { return 0; }

}  // namespace besedka
