// The conversation without a window: the dialogue view as coloured lines, the
// transcript, the turn state and the commands that change them. The Qt window
// and the terminal front-end both drive this one object.
#ifndef BESEDKA_CONVERSATION_CONVERSATION_H_
#define BESEDKA_CONVERSATION_CONVERSATION_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "conversation/colours.h"
#include "conversation/idle_remarks.h"
#include "engine/data_files.h"
#include "engine/reply_engine.h"
#include "formats/line_list.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "store/disk.h"

namespace besedka {

// The speaker labels of the transcript: a colon and five spaces each.
inline constexpr char kUserPrefix[] = "USER:     ";
inline constexpr char kCpuPrefix[] = "CPU:     ";

struct ViewLine {
  std::string text;  // Windows-1251, no line break
  Rgb colour;
  friend bool operator==(const ViewLine&, const ViewLine&) = default;
};

// The dialogue view: lines only ever added at the end.
class DialogueView {
 public:
  // Told of every change, so that a window can mirror the list.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void LineAppended(const ViewLine& line) = 0;
    virtual void LastLineDeleted() = 0;
    virtual void Cleared() = 0;
  };

  // Appends `text` in `colour`; a text holding line breaks adds one line per piece.
  void Append(const std::string& text, Rgb colour);
  // Removes the last line; nothing when empty.
  void DeleteLast();
  void Clear();
  size_t Count() const { return texts_.Count(); }
  ViewLine Line(size_t i) const { return ViewLine{std::string(texts_[i]), colours_[i]}; }
  std::string_view Text(size_t i) const { return texts_[i]; }
  Rgb Colour(size_t i) const { return colours_[i]; }
  // The line two before the end; empty when fewer than two lines.
  std::string ComparisonLine() const;

  void SetObserver(Observer* observer) { observer_ = observer; }
  // Exchanges the lines with `*other`'s, telling neither observer: for
  // parking a dialogue that nobody shows.
  void SwapLines(DialogueView* other);

 private:
  // The texts in one line list, as every buffer keeps its rows; a window
  // showing them reads them from here.
  LineList texts_;
  std::vector<Rgb> colours_;
  Observer* observer_ = nullptr;
};

enum class Mode { kCpuUser, kCpuCpu };

// What one conversation keeps of its own between turns when many share one
// Conversation and its engine (the web server): swapped in for its turn and
// out again after it. Everything else (the files, the engine's buffers, the
// colours, the mode) is shared.
struct Dialogue {
  DialogueView view;
  LineList transcript;
  TurnState state;
};

class Conversation {
 public:
  // The three must outlive the conversation.
  Conversation(Disk* disk, Clock* clock, Random* random);

  // The send command (one reply turn) in the Cpu\User mode: Reply, then
  // EndTurn. `input_field` is the text of the input field (Windows-1251).
  // Returns true when the phrase was a farewell (the front-end starts the
  // farewell sequence). On return the input field is to be cleared. The
  // Cpu\Cpu mode's send, which also writes the exchange file between the
  // two steps, is SelfDialogue::Send.
  //
  // An input that is no phrase (empty, or only line breaks: an empty
  // exchange file) makes no turn at all: nothing changes and false is
  // returned; the front-end may clear the field as usual.
  //
  // Throws FileError where a step fails: the field then keeps its text and
  // what was done before stays. Before the output nothing is appended.
  bool Send(const std::string& input_field);

  // The turn up to its output: answers `input` (Windows-1251) under the
  // folder lock, which the engine's turn takes, and appends the formatted
  // phrase (colours().user) and the reply (colours().cpu) to the view and
  // "USER:     "/"CPU:     " lines to the transcript. False, with nothing
  // changed, when `input` is no phrase. Throws FileError as Send does.
  bool Reply(const std::string& input);
  // The turn's last step: both previous-reply copies become the reply and
  // the idle counter 0. Returns true when the phrase was a farewell.
  bool EndTurn();

  // Undo: removes the last line of the view and of the transcript (nothing
  // from an empty one). The front-end then shakes the window.
  void Undo();
  // New dialogue: clears the view and the transcript (the front-end clears
  // the input field and shakes the window).
  void NewDialogue();
  // The exit command: appends the log block (see log_block.h) to
  // Base\Log.Tavrin, with the learned-phrase count of Base\Words.dat taken
  // afresh. Throws FileError when either file cannot be read or the log not
  // written; nothing is written then, and the view and transcript are as
  // they were. On return the front-end ends the program.
  void Exit();

  // The learned-phrase count of the start-up load: loads Base\Words.dat into
  // the knowledge buffer and returns its line count minus one (0 for an empty
  // file: it holds no phrase). Throws FileError.
  int64_t LoadKnowledgeBase();
  // Starts the start-up load early (Disk::Preload): a failure to open the
  // file is thrown now, the rows come with the next LoadKnowledgeBase.
  // `read` is called, on the reading thread, when a read in the background
  // ends.
  void PreloadKnowledgeBase(const std::function<void()>& read = {});
  // True while that load still reads: LoadKnowledgeBase would wait for it.
  bool KnowledgeBaseStillLoading() const { return disk_->Preloading(); }

  // One tick of the idle-remark timer (every 1000 ms). Draws this
  // tick's threshold (60 to 90, see idle_remarks.h) and counts the tick; once
  // the count reaches the threshold, a random line of Base\Pause.Dat becomes
  // the current reply and is appended to the view in colours().general (never
  // to the transcript), and the count starts again. Returns true when a
  // remark was appended (its text is state().current_reply). Throws FileError
  // when the remark file cannot be read; the count is then kept, so the next
  // tick tries again (report only the first failure: FailureLatch).
  bool IdleTick();

  // How the idle tick lets the clock move on between draws of its threshold
  // (sleeps a millisecond unless replaced; tests move a FakeClock).
  void set_clock_waiter(ClockWaiter waiter) { clock_waiter_ = std::move(waiter); }

  DialogueView& view() { return view_; }
  const LineList& transcript() const { return transcript_; }  // RichEdit4
  TurnState& state() { return state_; }
  Colours& colours() { return colours_; }
  Mode mode() const { return mode_; }
  void set_mode(Mode mode) { mode_ = mode; }
  // The self-dialogue buffer (Memo1): the built-in abuse list at start, the
  // exchange text once the Cpu\Cpu mode has used it. Its rows are what the
  // abuse test consults (from row 1 on).
  LineList& self_dialogue_buffer() { return self_dialogue_buffer_; }
  // The buffer as one text, the input of a Cpu\Cpu turn: its lines joined by
  // CR LF, with a final CR LF when the text it was set from ended with a line
  // break. SetSelfDialogueText replaces the buffer with `text`
  // (Windows-1251), keeping that final line break; changing the rows through
  // self_dialogue_buffer() keeps the flag as it was.
  std::string SelfDialogueText() const;
  void SetSelfDialogueText(std::string_view text);
  // The buffer after a Cpu\Cpu reply: `line` (Windows-1251) as its only
  // row, even when empty, with no final line break.
  void SetSelfDialogueLine(std::string line);
  ReplyEngine& engine() { return engine_; }

  // Exchanges the conversation's own dialogue (view, transcript, turn state)
  // with `*dialogue`: a second call gives both back. The view's observer
  // stays with the conversation.
  void SwapDialogue(Dialogue* dialogue);

 private:
  Disk* disk_;
  Clock* clock_;
  Random* random_;
  ReplyEngine engine_;
  DialogueView view_;
  LineList transcript_;
  TurnState state_;
  Colours colours_;
  Mode mode_ = Mode::kCpuUser;
  LineList self_dialogue_buffer_;
  bool self_dialogue_ends_with_line_break_ = false;
  ClockWaiter clock_waiter_ = SleepOneMillisecond;
};

}  // namespace besedka

#endif  // BESEDKA_CONVERSATION_CONVERSATION_H_
