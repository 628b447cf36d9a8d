/*
 * Turns a line of input into a command or a phrase for the conversation, and what came of it into
 * output for one of three protocols. HandleLine points line_ at a local outcome while Dispatch
 * runs; Answer and Problem either fill that outcome or print at once, and PrintOutcome then writes
 * the line's whole answer. Text passes through Refusal before it is sent or converted. Failures of
 * the conversation arrive through the ErrorSink overrides and end in Problem too, so the protocol
 * alone decides where a message goes.
 */
#include "cli/chat/cli_session.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/chat/file_message.h"
#include "conversation/input_rule.h"
#include "conversation/layout_converter.h"
#include "options/messages.h"
#include "platform/cp1251.h"

namespace besedka {
namespace {

// The marks of who speaks, for a person at a terminal (the prompt is "USER: ").
constexpr std::string_view kComputerMark = "CPU:  ";

// "«😀» (U+1F600)"; a control character by its code alone.
std::string CharacterName(char32_t c) {
  const std::string code = CodePointName(c);
  // Controls (below U+0020, U+007F, U+0080 to U+009F) have no glyph and could act on the terminal
  // if printed, so U+0098 stays a bare code.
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

// The terminal turns remarks_ on whatever the argument says, so Tick has a single flag to test.
CliSession::CliSession(Conversation* conversation, CliOutput* output, Protocol protocol,
                       bool remarks, std::string data_folder)
    : conversation_(conversation),
      output_(output),
      protocol_(protocol),
      remarks_(remarks || protocol == Protocol::kTerminal),
      data_folder_(std::move(data_folder)) {}

bool CliSession::StartUp() {
  int64_t count = 0;
  // No line is being handled yet, so line_ is null and a failed load is reported through Warn,
  // even in JSON.
  if (!RunCommand(this, [&] { count = conversation_->LoadKnowledgeBase(); })) return false;
  Note(Fill(TrN("The program has learned %1 phrase.", "The program has learned %1 phrases.",
                static_cast<unsigned long>(count)),
            {std::to_string(count)}));
  Note(
      Tr("Commands: /undo removes the last line, /new starts a new dialogue, /exit writes the "
         "log and quits, /er TEXT converts the keyboard layout."));
  return true;
}

CliSession::Next CliSession::HandleLine(std::string_view utf8_line) {
  LineOutcome outcome;
  line_ = &outcome;
  const Next next = Dispatch(utf8_line);
  // Cleared before the outcome goes out of scope: a later Tick or EndOfInput must not write
  // through a pointer to it.
  line_ = nullptr;
  // kEnd comes only after the log was written, so "farewell" stays false when a farewell phrase
  // could not end the program.
  PrintOutcome(outcome, utf8_line, next == Next::kEnd, true);
  return next;
}

bool CliSession::ReplyTo(std::string_view utf8_phrase) {
  LineOutcome outcome;
  line_ = &outcome;
  bool farewell = false;
  std::string phrase;
  if (const std::string refusal = Refusal(utf8_phrase, &phrase); !refusal.empty()) {
    Problem(refusal);
  } else if (RunCommand(this, [&] {
               // As at the start of a conversation, then its one turn.
               conversation_->LoadKnowledgeBase();
               farewell = conversation_->Send(phrase);
             })) {
    // Stored directly and not through Answer, which on a terminal would print it at once with the
    // "CPU:" mark.
    outcome.reply = Cp1251ToUtf8(conversation_->state().current_reply);
  }
  line_ = nullptr;
  // PrintOutcome prints nothing for a terminal, so the bare reply has to be printed here.
  if (protocol_ == Protocol::kTerminal && outcome.reply) output_->Say(*outcome.reply);
  // Here farewell is what Send returned: no exit command runs and no log is written for it.
  PrintOutcome(outcome, utf8_phrase, farewell, false);
  return outcome.reply.has_value();
}

void CliSession::PrintOutcome(const LineOutcome& outcome, std::string_view utf8_line, bool farewell,
                              bool blank_for_none) {
  if (protocol_ == Protocol::kText) {
    if (outcome.reply || blank_for_none) output_->Say(outcome.reply.value_or(std::string()));
  } else if (protocol_ == Protocol::kJson) {
    // Keys in the order a reader expects them, not sorted.
    nlohmann::ordered_json object = {
        {"phrase", utf8_line}, {"reply", nullptr}, {"error", nullptr}, {"farewell", farewell}};
    if (outcome.reply) object["reply"] = *outcome.reply;
    if (!outcome.error.empty()) object["error"] = outcome.error;
    // A line that is not UTF-8 is shown with U+FFFD where it is not.
    output_->Say(object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
}

CliSession::Next CliSession::Dispatch(std::string_view utf8_line) {
  if (utf8_line.empty()) return Next::kGoOn;
  for (const Command& command : kCommands) {
    if (utf8_line == command.name) return (this->*command.run)(std::string_view());
    // The size is tested first, so the index after the name is in range. "/er Ghbdtn" passes with
    // a space at index 3, and the text starts at 4; "/error" has "r" there and is sent as a
    // phrase.
    if (command.takes_text && utf8_line.size() > command.name.size() &&
        utf8_line.substr(0, command.name.size()) == command.name &&
        utf8_line[command.name.size()] == ' ') {
      return (this->*command.run)(utf8_line.substr(command.name.size() + 1));
    }
  }
  return SendPhrase(utf8_line);
}

// *cp1251 is written only when the result is empty, so callers use the phrase only after that
// check.
std::string CliSession::Refusal(std::string_view utf8_line, std::string* cp1251) {
  using Verdict = PhraseCheck::Verdict;
  PhraseCheck check = CheckPhrase(utf8_line);
  switch (check.verdict) {
    case Verdict::kSent:
      *cp1251 = std::move(check.phrase);
      return std::string();
    case Verdict::kNotUtf8:
      return Tr("Line not sent: it is not UTF-8 text.");
    case Verdict::kForeign: {
      std::string names;
      for (char32_t c : check.characters) names += (names.empty() ? "" : ", ") + CharacterName(c);
      return Fill(check.characters.size() == 1
                      ? Tr("Line not sent: Windows-1251 has no character %1.")
                      : Tr("Line not sent: Windows-1251 has no characters %1."),
                  {names});
    }
    case Verdict::kControl:
      return Fill(Tr("Line not sent: the control character %1 cannot go into the input field."),
                  {CharacterName(check.characters[0])});
    case Verdict::kRowMark:
      return Tr(
          "Line not sent: «^» cannot go into a phrase, as it separates a question from "
          "its answers in the knowledge base.");
    case Verdict::kTooLong:
      // The one verdict that leaves the switch; its message is the return below.
      break;
  }
  return Fill(TrN("Line not sent: the input field holds at most %1 character.",
                  "Line not sent: the input field holds at most %1 characters.", kMaxPhraseLength),
              {std::to_string(kMaxPhraseLength)});
}

CliSession::Next CliSession::SendPhrase(std::string_view utf8_line) {
  std::string phrase;
  if (const std::string refusal = Refusal(utf8_line, &phrase); !refusal.empty()) {
    Problem(refusal);
    return Next::kGoOn;
  }
  bool farewell = false;
  if (!RunCommand(this, [&] { farewell = conversation_->Send(phrase); })) return Next::kGoOn;
  // Answered before the exit command runs, so the reply is given even when the log then cannot be
  // written; in that case the conversation goes on.
  Answer(Cp1251ToUtf8(conversation_->state().current_reply), true);
  return farewell && RunExit() ? Next::kEnd : Next::kGoOn;
}

void CliSession::Tick() {
  if (!remarks_) return;
  bool remark = false;
  // Run gives false for a failed tick, and remark stays false when the tick made none; either way
  // nothing is printed.
  if (!idle_failures_.Run(this, [&] { remark = conversation_->IdleTick(); }) || !remark) return;
  const std::string text = Cp1251ToUtf8(conversation_->state().current_reply);
  switch (protocol_) {
    case Protocol::kTerminal:
      output_->Say(std::string(kComputerMark) + text);
      break;
    case Protocol::kText:
      output_->Say(text);
      break;
    case Protocol::kJson:
      output_->Say(nlohmann::ordered_json{{"remark", text}}.dump());
      break;
  }
}

CliSession::Next CliSession::Undo(std::string_view) {
  DialogueView& view = conversation_->view();
  // Besides giving the note, this keeps Count() - 1 below from wrapping round on an empty view.
  if (view.Count() == 0) {
    Note(Tr("Nothing to undo."));
    return Next::kGoOn;
  }
  // Copied before Undo, which takes the line out of the view.
  const std::string last = view.Line(view.Count() - 1).text;
  conversation_->Undo();
  Note(Fill(Tr("Removed the line: %1"), {Cp1251ToUtf8(last)}));
  return Next::kGoOn;
}

CliSession::Next CliSession::NewDialogue(std::string_view) {
  conversation_->NewDialogue();
  Note(Tr("New dialogue."));
  return Next::kGoOn;
}

CliSession::Next CliSession::ConvertLayoutOf(std::string_view utf8_text) {
  std::string text;
  if (const std::string refusal = Refusal(utf8_text, &text); !refusal.empty()) {
    Problem(refusal);
    return Next::kGoOn;
  }
  // Printed bare even at a terminal: it is text to copy, not a reply.
  Answer(Cp1251ToUtf8(ConvertLayout(text)), false);
  return Next::kGoOn;
}

CliSession::Next CliSession::Exit(std::string_view) { return RunExit() ? Next::kEnd : Next::kGoOn; }

int CliSession::EndOfInput() { return RunExit() ? 0 : 1; }

// Shared by /exit, a farewell phrase and the end of input, so all three end the program only on a
// written log.
bool CliSession::RunExit() {
  if (!RunCommand(this, [&] { conversation_->Exit(); })) return false;
  Note(Tr("The conversation is written to Base/Log.Tavrin."));
  return true;
}

void CliSession::Answer(const std::string& utf8_text, bool from_computer) {
  if (protocol_ == Protocol::kTerminal) {
    output_->Say(from_computer ? std::string(kComputerMark) + utf8_text : utf8_text);
  } else if (line_ != nullptr) {
    // Kept for PrintOutcome, which owes the reader exactly one line for this input.
    line_->reply = utf8_text;
  }
}

// Outside JSON the message goes out at once, so in text it is on standard error before the line's
// answer is on standard output. In JSON, several messages for one line are joined in its "error".
void CliSession::Problem(const std::string& utf8_text) {
  if (protocol_ == Protocol::kJson && line_ != nullptr) {
    line_->error += (line_->error.empty() ? "" : "\n") + utf8_text;
  } else {
    output_->Warn(utf8_text);
  }
}

void CliSession::Note(std::string_view utf8_text) {
  if (protocol_ == Protocol::kTerminal) output_->Say(std::string(utf8_text));
}

void CliSession::Report(const std::string& message_cp1251) {
  // The full stop is added while the text is still Windows-1251; the conversion to UTF-8 and the
  // change of path style, as in Base/Words.Dat, come after it.
  Problem(UnixPaths(Cp1251ToUtf8(WithFullStop(message_cp1251))));
}

void CliSession::ReportFileError(const FileError& error) {
  Problem(FileErrorMessage(error, data_folder_));
}

}  // namespace besedka
