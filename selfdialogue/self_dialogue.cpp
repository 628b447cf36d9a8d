#include "selfdialogue/self_dialogue.h"

#include <algorithm>
#include <string_view>

#include "engine/data_files.h"
#include "platform/cp1251.h"
#include "platform/file_error.h"

namespace besedka {
namespace {

// The texts are written in UTF-8 here so that they can be read; the program
// holds them as Windows-1251 bytes.
std::string Cp1251(std::string_view utf8) { return Utf8ToCp1251(utf8).text; }

// Three blanks after the colon.
const std::string& CpuUserServiceLine() {
  static const std::string* const kLine =
      new std::string(Cp1251("Сервис:   // Режим диалога Cpu\\User."));
  return *kLine;
}

const std::string& CpuCpuServiceLine() {
  static const std::string* const kLine =
      new std::string(Cp1251("Сервис:   // Режим диалога Cpu\\Cpu."));
  return *kLine;
}

}  // namespace

SelfDialogue::SelfDialogue(Conversation* conversation, Disk* disk, ErrorSink* errors)
    : conversation_(conversation), disk_(disk), errors_(errors) {
  indicator_.status = Cp1251("Режим Cpu\\User");
}

void SelfDialogue::set_editor(const EditorFields* editor) {
  editor_ = editor != nullptr ? editor : &default_editor_;
}

void SelfDialogue::SwitchToCpuUser() {
  indicator_.status = Cp1251("Режим Cpu\\User");
  conversation_->view().Append(CpuUserServiceLine(), kTeal);
  conversation_->view().Append(std::string(), kTeal);
  indicator_.cpu_user_checked = true;
  indicator_.cpu_cpu_checked = false;
  conversation_->set_mode(Mode::kCpuUser);
}

void SelfDialogue::SwitchToCpuCpu() {
  indicator_.status = Cp1251("Режим Cpu\\Cpu");
  conversation_->view().Append(CpuCpuServiceLine(), kTeal);
  indicator_.cpu_user_checked = false;
  indicator_.cpu_cpu_checked = true;
  conversation_->set_mode(Mode::kCpuCpu);
}

bool SelfDialogue::Send(const std::string& input_field) {
  if (conversation_->mode() != Mode::kCpuCpu) return conversation_->Send(input_field);
  if (!conversation_->Reply(conversation_->SelfDialogueText())) return false;
  // The reply is the buffer's only line, even when empty: the file then
  // holds a bare CR LF.
  conversation_->SetSelfDialogueLine(conversation_->state().current_reply);
  // The path takes effect as it is typed: on its way to "Base\W1.Dat.txt"
  // it names an answer pool, which one line of reply must never replace.
  for (std::string_view data_file : kDataFiles) {
    if (disk_->SameFile(exchange_path_, std::string(data_file))) {
      throw FileError::CannotCreate(exchange_path_);
    }
  }
  disk_->SaveText(exchange_path_, conversation_->self_dialogue_buffer());
  return conversation_->EndTurn();
}

std::optional<bool> SelfDialogue::AutomaticTurn(const std::string& input_field) {
  std::string text;
  const bool loaded = load_failures_.Run(
      errors_, [&] { disk_->LoadText(kExchangeReadPath, kMaxExchangeBytes, &text); });
  if (!loaded) return std::nullopt;
  conversation_->SetSelfDialogueText(text);
  SetInterval(editor_->IntervalField());
  exchange_path_ = editor_->PathField();
  bool farewell = false;
  if (!turn_failures_.Run(errors_, [&] { farewell = Send(input_field); })) return std::nullopt;
  return farewell;
}

void SelfDialogue::TimerDisabled() {
  load_failures_.Reset();
  turn_failures_.Reset();
}

void SelfDialogue::SetInterval(int interval) {
  // The field promises its range; a stopped or racing timer is worse than a
  // second check.
  interval = std::clamp(interval, kMinIntervalMs, kMaxIntervalMs);
  if (interval == interval_) return;
  interval_ = interval;
  if (interval_observer_) interval_observer_(interval_);
}

}  // namespace besedka
