#include "cli/chat/cli_session.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "conversation/input_rule.h"
#include "conversation/layout_converter.h"
#include "platform/cp1251.h"

namespace besedka {
namespace {

// The marks of who speaks, for a person at a terminal (the prompt is "USER: ").
constexpr std::string_view kComputerMark = "CPU:  ";

// "«😀» (U+1F600)"; a control character by its code alone.
std::string CharacterName(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return code;
  std::string name = "«";
  AppendUtf8(c, &name);
  return name + "» (" + code + ")";
}

}  // namespace

const CliSession::Command CliSession::kCommands[] = {
    {"/undo", false, &CliSession::Undo},
    {"/new", false, &CliSession::NewDialogue},
    {"/exit", false, &CliSession::Exit},
    {"/er", true, &CliSession::ConvertLayoutOf},
};

CliSession::CliSession(Conversation* conversation, CliOutput* output, bool interactive)
    : conversation_(conversation), output_(output), interactive_(interactive) {}

void CliSession::StartUp() {
  int64_t count = 0;
  if (!RunCommand(this, [&] { count = conversation_->LoadKnowledgeBase(); })) return;
  Note("Загружено фраз выученных программой: " + std::to_string(count));
  Note(
      "Команды: /undo — отменить строку, /new — новый диалог, /exit — выход с записью в журнал, "
      "/er ТЕКСТ — перевести раскладку.");
}

CliSession::Next CliSession::HandleLine(std::string_view utf8_line) {
  if (utf8_line.empty()) return Next::kGoOn;
  for (const Command& command : kCommands) {
    if (utf8_line == command.name) return (this->*command.run)(std::string_view());
    if (command.takes_text && utf8_line.size() > command.name.size() &&
        utf8_line.substr(0, command.name.size()) == command.name &&
        utf8_line[command.name.size()] == ' ') {
      return (this->*command.run)(utf8_line.substr(command.name.size() + 1));
    }
  }
  return SendPhrase(utf8_line);
}

std::string CliSession::Refusal(std::string_view utf8_line, std::string* cp1251) {
  using Verdict = PhraseCheck::Verdict;
  PhraseCheck check = CheckPhrase(utf8_line);
  switch (check.verdict) {
    case Verdict::kSent:
      *cp1251 = std::move(check.phrase);
      return std::string();
    case Verdict::kNotUtf8:
      return "Строка не отправлена: это не текст в UTF-8.";
    case Verdict::kForeign: {
      std::string names;
      for (char32_t c : check.characters) names += (names.empty() ? "" : ", ") + CharacterName(c);
      return check.characters.size() == 1
                 ? "Строка не отправлена: символа " + names + " нет в кодировке Windows-1251."
                 : "Строка не отправлена: символов " + names + " нет в кодировке Windows-1251.";
    }
    case Verdict::kControl:
      return "Строка не отправлена: управляющий символ " + CharacterName(check.characters[0]) +
             " в поле ввода не попадает.";
    case Verdict::kTooLong:
      break;
  }
  return "Строка не отправлена: в поле ввода помещается не больше " +
         std::to_string(kMaxPhraseLength) + " знаков.";
}

CliSession::Next CliSession::SendPhrase(std::string_view utf8_line) {
  std::string phrase;
  if (const std::string refusal = Refusal(utf8_line, &phrase); !refusal.empty()) {
    output_->Warn(refusal);
    return Next::kGoOn;
  }
  bool farewell = false;
  if (!RunCommand(this, [&] { farewell = conversation_->Send(phrase); })) return Next::kGoOn;
  SayComputer(conversation_->state().current_reply);
  return farewell && RunExit() ? Next::kEnd : Next::kGoOn;
}

void CliSession::Tick() {
  bool remark = false;
  if (idle_failures_.Run(this, [&] { remark = conversation_->IdleTick(); }) && remark) {
    SayComputer(conversation_->state().current_reply);
  }
}

CliSession::Next CliSession::Undo(std::string_view) {
  DialogueView& view = conversation_->view();
  if (view.Count() == 0) {
    Note("Отменять нечего.");
    return Next::kGoOn;
  }
  const std::string last = view.Line(view.Count() - 1).text;
  conversation_->Undo();
  Note("Отменена строка: " + Cp1251ToUtf8(last));
  return Next::kGoOn;
}

CliSession::Next CliSession::NewDialogue(std::string_view) {
  conversation_->NewDialogue();
  Note("Новый диалог.");
  return Next::kGoOn;
}

CliSession::Next CliSession::ConvertLayoutOf(std::string_view utf8_text) {
  std::string text;
  if (const std::string refusal = Refusal(utf8_text, &text); !refusal.empty()) {
    output_->Warn(refusal);
    return Next::kGoOn;
  }
  // Printed bare even at a terminal: it is text to copy, not a reply.
  output_->Say(Cp1251ToUtf8(ConvertLayout(text)));
  return Next::kGoOn;
}

CliSession::Next CliSession::Exit(std::string_view) { return RunExit() ? Next::kEnd : Next::kGoOn; }

int CliSession::EndOfInput() { return RunExit() ? 0 : 1; }

bool CliSession::RunExit() {
  if (!RunCommand(this, [&] { conversation_->Exit(); })) return false;
  Note("Разговор записан в Base/Log.Tavrin.");
  return true;
}

void CliSession::SayComputer(const std::string& cp1251_text) {
  const std::string text = Cp1251ToUtf8(cp1251_text);
  output_->Say(interactive_ ? std::string(kComputerMark) + text : text);
}

void CliSession::Note(std::string_view utf8_text) {
  if (interactive_) output_->Say(std::string(utf8_text));
}

void CliSession::Report(const std::string& message_cp1251) {
  output_->Warn(Cp1251ToUtf8(WithFullStop(message_cp1251)));
}

}  // namespace besedka
