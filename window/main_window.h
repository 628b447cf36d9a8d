// The main window Form1: the dialogue view, the input field and its three
// buttons, the status bar, the menu, and the timers that drive the program.
// Controls and handlers keep their designer names here, at the window's edge
// (the glossary below says which is which); the toolkit-free code under it
// names the same things by what they are. The conversation itself (view
// lines, transcript, turn state, hidden buffers) is the toolkit-free
// Conversation; this class only shows it and turns events into its commands.
#ifndef BESEDKA_WINDOW_MAIN_WINDOW_H_
#define BESEDKA_WINDOW_MAIN_WINDOW_H_

#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QString>
#include <exception>
#include <memory>

#include "appearance/appearance.h"
#include "conversation/conversation.h"
#include "conversation/error_report.h"
#include "conversation/farewell_sequence.h"
#include "conversation/window_shake.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "selfdialogue/self_dialogue.h"
#include "store/disk.h"
#include "window/qt_movable_window.h"

class QAction;
class QFrame;
class QKeySequence;
class QLineEdit;
class QTimer;
class QToolButton;

namespace besedka {

class DialogueViewModel;
class DialogueViewWidget;
class StatusBar;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // The client area below the menu bar.
  static constexpr int kClientWidth = 587;
  static constexpr int kClientHeight = 361;
  // Where every shake leaves the window.
  static constexpr int kRestLeft = kShakeRestLeft;
  static constexpr int kRestTop = kShakeRestTop;
  // Paces of the timers whose 1 ms interval is ours to choose.
  static constexpr int kPollerBackstopMs = 100;  // the poller also runs on every change
  static constexpr int kStartupRetryMs = 50;     // retries of a failed start-up load
  static constexpr int kStartupReadMs = 50;      // a backstop: the read's end wakes the tick
  static constexpr int kFarewellStepMs = 25;     // 80 steps in two seconds
  static constexpr int kFarewellRetryMs = 250;   // retries of a failed farewell exit
  static constexpr int kFarewellSteps = besedka::kFarewellSteps;
  static constexpr int kShakeJoltMs = 16;  // a jolt a frame, so that each is seen

  // `disk`, `clock` and `errors` must outlive the window. Creating the window
  // runs FormCreate (starts loading the knowledge base, which may go on while
  // the window is shown; a failure to open it goes to `errors` and creation
  // goes on) and arms the timers; they tick once the event loop runs.
  TForm1(Disk* disk, Clock* clock, ErrorSink* errors, QWidget* parent = nullptr);
  ~TForm1() override;

  Conversation& conversation() { return conversation_; }
  // The dialogue modes and the automatic turn; the editor dialog's fields
  // are joined to it from outside (see window/editor_wiring.h).
  SelfDialogue& self_dialogue() { return self_dialogue_; }
  const Appearance& appearance() const { return appearance_; }

  // Handlers, named after their control and event. Each reports a failing
  // file step to the error sink and keeps what it did before.
  //
  // Glossary: each handler, the control or menu item it belongs to, and the
  // name the code below the window gives what it does.
  //   FormCreate         the window's creation: starts loading the knowledge base
  //   Timer1Timer        Timer1, the state poller (window/poller.h)
  //   Timer2Timer        Timer2, the idle-remark timer (Conversation::IdleTick)
  //   Timer3Timer        Timer3, the start-up load; stops itself
  //   Timer4Timer        Timer4, the farewell sequence: 80 steps, then the exit
  //                      command (FarewellSequence)
  //   Timer6Timer        Timer6, the automatic turn of the Cpu\Cpu mode
  //                      (SelfDialogue::AutomaticTurn)
  //   Timer7Timer        Timer7, the window shake, a jolt per tick (WindowShake)
  //   SpeedButton1Click  SpeedButton1 "Сказать": send, one reply turn
  //                      (LayoutControl::kSendButton)
  //   SpeedButton2Click  SpeedButton2 "<": undo (kUndoButton)
  //   SpeedButton3Click  SpeedButton3 "E/R": the keyboard layout converter
  //                      (kConvertButton)
  //   N2Click            N2 "Система -> Новый диалог": new dialogue
  //   N3Click            N3, the separator holding Insert: clicks SpeedButton1
  //   N4Click            N4 "Система -> Выход": writes the log, then closes
  //   N15Click           N15, the separator holding Ctrl+Z: clicks SpeedButton2
  //   N6Click            N6 "Цвет основного фона " (ColourCommand::kMainBackground)
  //   N21Click           N21 "Цвет фона поля вывода реплик" (kViewBackground)
  //   N9Click            N9 "Цвет кнопок на понели" (kButtonCaptions)
  //   N16Click           N16 "Цвет фона поля ввода реплик" (kInputBackground)
  //   N17Click           N17 "Цвет вводимых реплик" (kInputText)
  //   User1Click         User1 "Цвет шрифта -> User" (kUserPhrases)
  //   Cpu1Click          Cpu1 "Цвет шрифта -> Cpu" (kCpuPhrases)
  //   CpuUser1Click      CpuUser1 "Режим -> Cpu\User" (SelfDialogue::SwitchToCpuUser)
  //   Cpu31Click         Cpu31 "Режим -> Cpu\Cpu" (SelfDialogue::SwitchToCpuCpu)
  //   N38Click           N38 "Редактор": opens the editor dialog TForm2
  //   N40Click           N40 "Full Screen" / "Normal": the layout switch
  //                      (SwitchLayout)
  // The other controls: TabControl1 the upper panel (kDialoguePanel),
  // RichEdit1 the dialogue view (kDialogueView, DialogueView), TabControl2 the
  // lower panel (kInputPanel), Edit1 the input field (kInputField),
  // StatusBar1 the status bar. The colour dialogs ColorDialog1, 2 and 3 are
  // ColourDialog::kGeneral, kUser and kCpu, whose colours are Colours::general,
  // user and cpu.
  void FormCreate();
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();
  void Timer4Timer();
  void Timer6Timer();
  void Timer7Timer();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void N2Click();
  void N3Click();
  void N4Click();
  void N15Click();
  void N6Click();
  void N21Click();
  void N9Click();
  void N16Click();
  void N17Click();
  void User1Click();
  void Cpu1Click();
  void CpuUser1Click();
  void Cpu31Click();
  void N38Click();
  void N40Click();

  // Switches the state poller (Timer1) on or off; the editor dialog stops it
  // while it is being edited. Setting the state it already has changes nothing.
  void SetPollerRunning(bool running);

  // Visible controls.
  QFrame* TabControl1 = nullptr;
  DialogueViewWidget* RichEdit1 = nullptr;
  QFrame* TabControl2 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;  // "<"
  QToolButton* SpeedButton3 = nullptr;  // "E/R"
  QToolButton* SpeedButton1 = nullptr;  // "Сказать"
  StatusBar* StatusBar1 = nullptr;

  // Menu items; a submenu is its menu's action (N1->menu()).
  QAction* N1 = nullptr;  // "Система"
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;  // separator: the Insert key's item
  QAction* N4 = nullptr;
  QAction* N5 = nullptr;  // "Настройки"
  QAction* N6 = nullptr;
  QAction* N21 = nullptr;
  QAction* N9 = nullptr;
  QAction* N16 = nullptr;
  QAction* N17 = nullptr;
  QAction* N15 = nullptr;  // separator: the Ctrl+Z key's item
  QAction* N7 = nullptr;   // "Цвет шрифта"
  QAction* User1 = nullptr;
  QAction* Cpu1 = nullptr;
  QAction* N36 = nullptr;
  QAction* N37 = nullptr;  // "Режим"
  QAction* CpuUser1 = nullptr;
  QAction* Cpu31 = nullptr;
  QAction* N38 = nullptr;
  QAction* N39 = nullptr;
  QAction* N40 = nullptr;

  // Timers, all on the user-interface thread.
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QTimer* Timer3 = nullptr;
  QTimer* Timer4 = nullptr;
  QTimer* Timer6 = nullptr;
  QTimer* Timer7 = nullptr;

  // The window's own tag: the farewell sequence's tick count.
  int Tag = 0;

 signals:
  // N38Click asks for the editor dialog (which this window does not know).
  void EditorRequested();
  // The window has closed, by "Выход", the farewell or its close box: the
  // program ends.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void CreateMenu();
  void CreateTimers();
  // Binds `key` to `handler` for as long as `item` and `top_menu` are enabled.
  void WindowKey(const QKeySequence& key, QAction* item, QAction* top_menu,
                 void (TForm1::*handler)());
  // The exit command's steps: throws FileError before closing.
  void ExitNow();
  // Runs the poller soon, once, when one of its inputs has changed.
  void PokePoller();
  void GiveFocusToField();
  // The send command's steps: throws FileError with the field left as it was.
  void SendTurn();
  // After a send that ran to its end, by the button or the automatic turn:
  // clears the field and starts the farewell for a farewell phrase.
  void TurnSent(bool farewell);
  // True unless the window has been shown and is not on screen yet: a
  // position asked for then would be taken for the client area's.
  bool ReadyToMove();
  // Shows the mode as the self-dialogue left it: status panel, check marks.
  void ShowMode();

  // The "Настройки" menu (main_window_appearance.cpp).
  void RunColourCommand(ColourCommand command);
  void Repaint(ColourTarget target);
  void SwitchScreenLayout();
  // Sets the geometries of the controls the layouts move.
  void PlaceControls(const ControlGeometries& geometries);
  // What the full-screen layout lifts, to be put back by the normal one.
  struct NormalWindow {
    QRect geometry;
    QSize min, max, client_min, client_max;
  };

  Random random_;
  Conversation conversation_;
  ErrorSink* errors_;
  SelfDialogue self_dialogue_;
  DialogueViewModel* model_ = nullptr;
  FailureLatch startup_failures_;
  FailureLatch idle_failures_;
  Clock* clock_;
  // Why the knowledge base's load could not start, for FormCreate to report.
  std::exception_ptr preload_failure_;
  // What the load's thread wakes when it ends: the window while it lives.
  struct StartupWaker;
  std::shared_ptr<StartupWaker> startup_waker_;
  QtMovableWindow moving_window_{this};
  WindowShake shake_;
  FarewellSequence farewell_;
  bool poke_pending_ = false;
  bool framed_ = false;  // has been on screen, in the window manager's frame
  Appearance appearance_{&conversation_.colours()};
  NormalWindow normal_;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_MAIN_WINDOW_H_
