// The conversation without a window: the dialogue view as coloured lines, the
// transcript, the turn state and the commands that change them. The Qt window
// and the terminal front-end both drive this one object.
#ifndef BESEDKA_SHELL_CONVERSATION_H_
#define BESEDKA_SHELL_CONVERSATION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reply_engine.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/line_list.h"
#include "platform/random.h"

namespace besedka {

// A colour as 0xRRGGBB.
using Rgb = uint32_t;
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kTeal = 0x008080;

struct ViewLine {
  std::string text;  // Windows-1251, no line break
  Rgb colour;
};

// The dialogue view (RichEdit1): lines only ever added at the end.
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
  size_t Count() const { return lines_.size(); }
  const ViewLine& Line(size_t i) const { return lines_[i]; }
  // The line two before the end; empty when fewer than two lines.
  std::string ComparisonLine() const;

  void SetObserver(Observer* observer) { observer_ = observer; }

 private:
  std::vector<ViewLine> lines_;
  Observer* observer_ = nullptr;
};

enum class Mode { kCpuUser, kCpuCpu };

// The colours of the three colour dialogs: black at every start.
struct Colours {
  Rgb general = kBlack;  // ColorDialog1: backgrounds, buttons, idle remarks
  Rgb user = kBlack;     // ColorDialog2: the user's phrases
  Rgb cpu = kBlack;      // ColorDialog3: the computer's phrases
};

class Conversation {
 public:
  // The three must outlive the conversation.
  Conversation(Disk* disk, Clock* clock, Random* random);

  // The send command (one reply turn). `input_field` is the text of the input
  // field (Windows-1251); in the Cpu\Cpu mode the input is the self-dialogue
  // buffer instead. Returns true when the phrase was a farewell (the front-end
  // starts the farewell sequence). On return the input field is to be
  // cleared. Throws FileError where a step fails: the field then keeps its
  // text and what was done before stays.
  bool Send(const std::string& input_field);

  // Undo: removes the last line of the view and of the transcript. The
  // front-end then shakes the window.
  void Undo();
  // New dialogue: clears the view and the transcript (the front-end clears
  // the input field and shakes the window).
  void NewDialogue();
  // The exit command: appends the log block to Base\Log.Tavrin. Throws
  // FileError, writing nothing; on return the front-end ends the program.
  void Exit();

  // The learned-phrase count of the start-up load: loads Base\Words.Dat into
  // the knowledge buffer and returns its line count minus one. Throws FileError.
  int64_t LoadKnowledgeBase();

  DialogueView& view() { return view_; }
  const LineList& transcript() const { return transcript_; }  // RichEdit4
  TurnState& state() { return state_; }
  Colours& colours() { return colours_; }
  Mode mode() const { return mode_; }
  void set_mode(Mode mode) { mode_ = mode; }
  // Memo1: the built-in abuse list at start, the exchange text later.
  LineList& self_dialogue_buffer() { return memo1_; }
  // The editor dialog's path field: where the Cpu\Cpu mode writes its replies.
  std::string& exchange_path() { return exchange_path_; }
  ReplyEngine& engine() { return engine_; }

 private:
  Disk* disk_;
  Clock* clock_;
  ReplyEngine engine_;
  DialogueView view_;
  LineList transcript_;
  TurnState state_;
  Colours colours_;
  Mode mode_ = Mode::kCpuUser;
  LineList memo1_;
  std::string exchange_path_ = "D:\\Txt.Dat";
};

}  // namespace besedka

#endif  // BESEDKA_SHELL_CONVERSATION_H_
