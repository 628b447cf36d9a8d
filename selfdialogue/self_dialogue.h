// The two dialogue modes and the automatic turn of the Cpu\Cpu mode, without
// a window. In the Cpu\Cpu mode a timer loads the exchange file into the
// self-dialogue buffer (Memo1) and runs the send command, whose input is then
// the buffer's whole text and whose reply is written back to the path in the
// editor's path field, so that the next tick hands it back as the next
// input. Any program that writes the exchange file can talk this way.
//
// The window keeps the timers; it calls these on their events and shows what
// they leave in indicator() and interval().
#ifndef BESEDKA_SELFDIALOGUE_SELF_DIALOGUE_H_
#define BESEDKA_SELFDIALOGUE_SELF_DIALOGUE_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "conversation/conversation.h"
#include "conversation/error_report.h"
#include "selfdialogue/editor_fields.h"
#include "store/disk.h"

namespace besedka {

// Every automatic turn reads its input from here, whatever the path field
// says: the path field names only where replies go.
inline constexpr const char* kExchangeReadPath = kExchangeFile;
// The automatic turns' interval until the first tick that loads the file.
inline constexpr int kFirstIntervalMs = 3000;
// An exchange file larger than this is refused ("... too large"): every
// line of it becomes a key of the abuse test, scanned through the whole of
// it, so a turn on a large file would freeze the window for minutes.
inline constexpr size_t kMaxExchangeBytes = 16 * 1024;

// What the window shows of the mode.
struct ModeIndicator {
  std::string status;            // the third status panel, Windows-1251
  bool cpu_user_checked = true;  // the mode item "Cpu\User"
  bool cpu_cpu_checked = false;  // the mode item "Cpu\Cpu"
};

class SelfDialogue {
 public:
  // The three must outlive this object. `errors` receives the failures of
  // the automatic turns.
  SelfDialogue(Conversation* conversation, Disk* disk, ErrorSink* errors);

  // The editor dialog's fields, read at every automatic turn; nullptr (the
  // start) reads the fields' start values. Must outlive this object.
  void set_editor(const EditorFields* editor);

  // The mode commands "Режим -> Cpu\User" and "Режим -> Cpu\Cpu". Each
  // sets the status text, appends its teal service line
  // to the view (never to the transcript) and sets the check marks and the
  // conversation's mode. Neither looks at the current mode: choosing the
  // mode that is on appends another service line. Cpu\User adds an empty
  // teal line after its own; Cpu\Cpu does not.
  void SwitchToCpuUser();
  void SwitchToCpuCpu();
  const ModeIndicator& indicator() const { return indicator_; }

  // The automatic turns' interval in milliseconds: 3000 at start, then the interval
  // field's value as the last tick that loaded the file read it; never set
  // back to 3000. `observer` is told of every change, with the new value.
  int interval() const { return interval_; }
  void set_interval_observer(std::function<void(int)> observer) {
    interval_observer_ = std::move(observer);
  }

  // The send command as the send button and the automatic turn run it, in
  // either mode. In the Cpu\User mode it is Conversation::Send of
  // `input_field`. In the Cpu\Cpu mode the input is the self-dialogue
  // buffer's whole text; after the reply the buffer holds only the reply,
  // which is written with CR LF as plain text to exchange_path(), and only
  // then does the turn end (Conversation::EndTurn). Returns true for a
  // farewell. Throws FileError: a path naming one of the program's data
  // files ("Cannot create file PATH": the file stays) or an exchange file
  // that cannot be written
  // leaves the view, transcript and buffer holding the turn but skips its
  // end, so the next phrase is still compared with the previous reply.
  bool Send(const std::string& input_field);

  // The editor dialog's path field as it is typed (Windows-1251): where the
  // Cpu\Cpu mode writes its replies.
  const std::string& exchange_path() const { return exchange_path_; }
  void set_exchange_path(std::string path) { exchange_path_ = std::move(path); }

  // One tick of the automatic-turn timer, in this order:
  //  1. Loads "D:\Txt.Dat" into the self-dialogue buffer, every line break
  //     made CR LF and a final one kept: that text, byte for byte, is the
  //     input of a Cpu\Cpu turn, and its lines 1 on are from now on what the
  //     abuse test consults. A failed load ("Cannot open file D:\Txt.Dat",
  //     "Failed to Load Stream" for a file holding NUL bytes, "... too
  //     large") skips the rest of the tick: interval and buffer stay.
  //  2. Takes the interval field's value as interval().
  //  3. Takes the path field's text as exchange_path() and runs Send with
  //     `input_field`, even while the send button is disabled.
  // Failures go to the error sink once per run of failing ticks: load
  // failures and turn failures each run until a tick gets through that
  // step, or until TimerDisabled(). Returns whether the turn's phrase was a
  // farewell when Send ran to its end (the window then clears its field, as
  // after the button), nothing when the tick stopped at a failure.
  std::optional<bool> AutomaticTurn(const std::string& input_field);

  // The automatic turns' timer has stopped: the runs of failures end, and the next failure
  // is reported again.
  void TimerDisabled();

 private:
  void SetInterval(int interval);

  Conversation* conversation_;
  Disk* disk_;
  ErrorSink* errors_;
  DefaultEditorFields default_editor_;
  const EditorFields* editor_ = &default_editor_;
  ModeIndicator indicator_;
  int interval_ = kFirstIntervalMs;
  std::function<void(int)> interval_observer_;
  std::string exchange_path_ = kDefaultExchangePath;
  FailureLatch load_failures_;
  FailureLatch turn_failures_;
};

}  // namespace besedka

#endif  // BESEDKA_SELFDIALOGUE_SELF_DIALOGUE_H_
