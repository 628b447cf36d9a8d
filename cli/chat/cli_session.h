// The conversation in a terminal, without the terminal: what a line of input
// or a tick of the idle timer does, and what is printed for it. The program
// (besedka_cli.cpp) feeds it lines and ticks; tests feed it directly.
#ifndef BESEDKA_CLI_CHAT_CLI_SESSION_H_
#define BESEDKA_CLI_CHAT_CLI_SESSION_H_

#include <optional>
#include <string>
#include <string_view>

#include "conversation/conversation.h"
#include "conversation/error_report.h"

namespace besedka {

// Where the session's lines go. Texts are UTF-8 and hold no line break.
class CliOutput {
 public:
  virtual ~CliOutput() = default;
  // Standard output: replies and remarks; on a terminal also short notes.
  virtual void Say(const std::string& utf8_line) = 0;
  // Standard error: error messages and refused lines.
  virtual void Warn(const std::string& utf8_line) = 0;
};

class CliSession : private ErrorSink {
 public:
  enum class Next { kGoOn, kEnd };

  // Who reads standard output.
  enum class Protocol {
    // A person at a terminal: the computer's lines marked "CPU:", short
    // notes, idle remarks, messages as they come.
    kTerminal,
    // A program: exactly one line per line of input, the reply or, when
    // there is none (a refused or failed line, an empty line, a command
    // other than /er), an empty line; messages on standard error.
    kText,
    // A program: one JSON object per line of input, {"phrase", "reply"
    // (null when none), "error" (null when none), "farewell" (true when the
    // program ends after this line)}; messages only in "error".
    kJson,
  };

  // `remarks`: print idle remarks (a line of their own; in JSON an object
  // {"remark": TEXT}); a terminal always gets them, and without them no
  // remark is made. The two pointers must outlive the session.
  // `data_folder`: where the conversation's files are, so that a file that
  // fails can be looked at for the reason; "" when they are not on a disk.
  CliSession(Conversation* conversation, CliOutput* output, Protocol protocol, bool remarks,
             std::string data_folder = std::string());

  // The start-up load of the knowledge base; a terminal is told the
  // learned-phrase count. A failure is reported and the session goes on;
  // returns false after one.
  bool StartUp();

  // One line of input (UTF-8, its line break removed), answered by the
  // protocol. A command (/undo,
  // /new, /exit, /er TEXT) runs it; any other non-empty line is a phrase sent in the
  // Cpu\User mode, as the window's input field would hold it (a tab becomes
  // a space), unless it holds a character Windows-1251 cannot hold, is not
  // UTF-8, holds another control character or "^", or is longer than the field
  // allows: then it is refused with a message and not sent. A failed turn
  // is reported and skipped. Returns kEnd once the exit command has written
  // the log (after /exit, or after a farewell phrase and its reply).
  Next HandleLine(std::string_view utf8_line);

  // One phrase answered on its own (besedka-cli --reply): sent and learned
  // from as a line of input is, but never a command, and a farewell ends
  // nothing, as there is nothing to end. Text: the reply on a line of its
  // own, nothing when there is none, messages on standard error; JSON: the
  // line's object in any case. Returns whether the phrase got a reply.
  bool ReplyTo(std::string_view utf8_phrase);

  // One tick of the 1000 ms idle timer: an idle remark is printed like a
  // reply. A missing remark file is reported once per run of failures.
  void Tick();

  // End of input: runs the exit command. Returns the program's exit status:
  // 0 when the log was written, 1 when the exit command failed.
  int EndOfInput();

 private:
  // A line that names a command: exactly the name, or for a command that
  // takes a text, the name, a space and the text.
  struct Command {
    std::string_view name;
    bool takes_text;
    Next (CliSession::*run)(std::string_view text);
  };
  static const Command kCommands[];

  Next Undo(std::string_view);
  Next NewDialogue(std::string_view);
  Next Exit(std::string_view);
  // "/er TEXT": prints TEXT with what was typed in the Latin layout turned
  // into the Cyrillic of the same keys. Nothing is sent.
  Next ConvertLayoutOf(std::string_view utf8_text);
  Next SendPhrase(std::string_view utf8_line);
  // Why a line cannot be sent as it is (UTF-8), or "" when it can.
  static std::string Refusal(std::string_view utf8_line, std::string* cp1251);

  // What one line of input gave, for the protocols that answer it whole.
  struct LineOutcome {
    std::optional<std::string> reply;  // UTF-8
    std::string error;                 // UTF-8; lines joined by "\n"
  };

  Next Dispatch(std::string_view utf8_line);
  // Prints what the protocol answers a line with, once it is handled.
  // `blank_for_none`: in text, an empty line when there is no reply.
  void PrintOutcome(const LineOutcome& outcome, std::string_view utf8_line, bool farewell,
                    bool blank_for_none);
  // The answer to a line: printed on a terminal, kept for the others.
  void Answer(const std::string& utf8_text, bool from_computer);
  // A message: on standard error, or in the JSON object of the line.
  void Problem(const std::string& utf8_text);
  // A note for the person at a terminal; nothing when piped.
  void Note(std::string_view utf8_text);
  bool RunExit();
  void Report(const std::string& message_cp1251) override;
  void ReportFileError(const FileError& error) override;

  Conversation* conversation_;
  CliOutput* output_;
  Protocol protocol_;
  bool remarks_;
  std::string data_folder_;
  FailureLatch idle_failures_;
  LineOutcome* line_ = nullptr;  // while a line is handled
};

}  // namespace besedka

#endif  // BESEDKA_CLI_CHAT_CLI_SESSION_H_
