// Where the message of a failed command or timer handler goes, and the two
// wrappers every handler runs in. No dialogs here: the window shows a modal
// box, the terminal prints to standard error, tests record.
#ifndef BESEDKA_CONVERSATION_ERROR_REPORT_H_
#define BESEDKA_CONVERSATION_ERROR_REPORT_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/file_error.h"

namespace besedka {

class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  // `message_cp1251` is the FileError's message exactly, without a full stop:
  // "Cannot open file Base\Words.Dat". Front-ends show WithFullStop(message).
  virtual void Report(const std::string& message_cp1251) = 0;
  // A failed file step, for a sink that says what failed in its own words;
  // this default reports its message.
  virtual void ReportFileError(const FileError& error) { Report(error.what()); }
};

// The message as the program shows it: with a full stop added at its end.
std::string WithFullStop(const std::string& message);

// Runs one command handler: a FileError ends it where it is thrown (what was
// done before stays) and goes to `sink`. Returns true when `handler` ran to
// its end. Other exceptions pass through: they are faults, not file errors.
bool RunCommand(ErrorSink* sink, const std::function<void()>& handler);

// For a timer handler that would fail at every tick while a file is missing:
// reports only the first failure of a run of failures. The run ends with a
// tick that succeeds, or with Reset() (the timer was disabled), after which
// the next failure is reported again.
class FailureLatch {
 public:
  // Runs `handler` as RunCommand does, reporting its failure unless the
  // previous run also failed. Returns true when it ran to its end.
  bool Run(ErrorSink* sink, const std::function<void()>& handler);
  void Reset() { failing_ = false; }
  bool failing() const { return failing_; }

 private:
  bool failing_ = false;
};

}  // namespace besedka

#endif  // BESEDKA_CONVERSATION_ERROR_REPORT_H_
