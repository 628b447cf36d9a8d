// The state poller's rules without a window: which commands are enabled and
// whether the self-dialogue timer runs, read afresh from the current state.
// The window applies them at every tick of Timer1 and at every change of
// their inputs.
#ifndef BESEDKA_WINDOW_POLLER_H_
#define BESEDKA_WINDOW_POLLER_H_

namespace besedka {

struct PollerInputs {
  bool field_has_text = false;   // Edit1 is not empty
  bool view_has_lines = false;   // RichEdit1 holds at least one line
  bool cpu_cpu_checked = false;  // the mode item Cpu31 is checked
};

struct PollerOutputs {
  bool send = false;     // SpeedButton1 "Сказать"
  bool convert = false;  // SpeedButton3 "E/R"
  bool insert = false;   // N3, the Insert shortcut
  bool undo = false;     // SpeedButton2 "<"
  bool ctrl_z = false;   // N15, the Ctrl+Z shortcut
  bool timer6 = false;   // the automatic turn of the Cpu\Cpu mode

  friend bool operator==(const PollerOutputs&, const PollerOutputs&) = default;
};

PollerOutputs Poll(const PollerInputs& in);

}  // namespace besedka

#endif  // BESEDKA_WINDOW_POLLER_H_
