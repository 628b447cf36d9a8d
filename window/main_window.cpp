#include "window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaObject>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <exception>
#include <mutex>
#include <utility>

#include "conversation/layout_converter.h"
#include "window/dialogue_view_model.h"
#include "window/dialogue_view_widget.h"
#include "window/poller.h"
#include "window/qt_text.h"
#include "window/shortcut_filter.h"
#include "window/status_bar.h"

namespace besedka {

// The window may be gone, and the application too, when the load's thread
// ends: while the window lives, it cannot go before the wake-up is posted.
struct TForm1::StartupWaker {
  explicit StartupWaker(TForm1* window) : form(window) {}

  void Wake() {
    const std::lock_guard<std::mutex> lock(mutex);
    if (form == nullptr) return;
    // A window deleted before the call is made takes its posted calls along.
    QMetaObject::invokeMethod(
        form,
        [window = form] {
          if (window->Timer3 != nullptr && window->Timer3->isActive()) window->Timer3Timer();
        },
        Qt::QueuedConnection);
  }
  void Forget() {
    const std::lock_guard<std::mutex> lock(mutex);
    form = nullptr;
  }

  std::mutex mutex;
  TForm1* form;
};

namespace {

// Enabling a running timer must not restart its period, as QTimer::start would.
void SetTimerEnabled(QTimer* timer, bool enabled) {
  if (enabled && !timer->isActive()) timer->start();
  if (!enabled && timer->isActive()) timer->stop();
}

void SetTimerInterval(QTimer* timer, int interval) {
  if (timer->interval() != interval) timer->setInterval(interval);
}

}  // namespace

TForm1::TForm1(Disk* disk, Clock* clock, ErrorSink* errors, QWidget* parent)
    : QMainWindow(parent),
      conversation_(disk, clock, &random_),
      errors_(errors),
      self_dialogue_(&conversation_, disk, errors),
      clock_(clock) {
  // The knowledge base starts to read before the widgets are made, so that
  // both go on at once; FormCreate reports a failure to open it. The read's
  // end, on its own thread, has the tick run at once on this one.
  startup_waker_ = std::make_shared<StartupWaker>(this);
  try {
    conversation_.PreloadKnowledgeBase([waker = startup_waker_] { waker->Wake(); });
  } catch (...) {
    preload_failure_ = std::current_exception();
  }
  // A title bar with only the close button, at a fixed size: the Motif hints
  // Qt sets from these flags ask for no minimise or maximise button, and
  // the size hints forbid resizing. Still an ordinary window, not Qt::Tool:
  // a utility window leaves the taskbar, and window managers keep it above
  // the program's other windows, which would hide the editor dialog.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Беседка"));
  CreateControls();
  CreateMenu();
  new WindowShortcutFilter(this);
  setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }

  FormCreate();
  CreateTimers();
  self_dialogue_.set_interval_observer([this](int ms) { SetTimerInterval(Timer6, ms); });

  connect(Edit1, &QLineEdit::textChanged, this, [this] { PokePoller(); });
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { PokePoller(); });
  connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { PokePoller(); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { PokePoller(); });
  connect(Cpu31, &QAction::toggled, this, [this] { PokePoller(); });
  connect(qApp, &QApplication::focusChanged, this, [this] { PokePoller(); });
}

TForm1::~TForm1() {
  startup_waker_->Forget();
  // The conversation goes before the child widgets do: nothing may reach it
  // from them any more.
  disconnect(qApp, nullptr, this, nullptr);
  delete RichEdit1;
  delete model_;
}

void TForm1::FormCreate() {
  // Read while the window is made and shown: the first tick takes the rows.
  RunCommand(errors_, [this] {
    if (preload_failure_) std::rethrow_exception(std::exchange(preload_failure_, nullptr));
  });
}

void TForm1::Timer3Timer() {
  StatusBar1->SetPanelText(0, QStringLiteral("Идёт загрузка подождите..."));
  Edit1->setReadOnly(true);
  SpeedButton1->setEnabled(false);
  // Still read in the background: the window is painted meanwhile instead
  // of waiting, and the read's end runs the tick again.
  if (conversation_.KnowledgeBaseStillLoading()) {
    SetTimerInterval(Timer3, kStartupReadMs);
    return;
  }
  const bool loaded = startup_failures_.Run(errors_, [this] {
    const int64_t count = conversation_.LoadKnowledgeBase();
    StatusBar1->SetPanelText(
        1, QStringLiteral("Загружено фраз выученных программой: ") + QString::number(count));
    Edit1->setReadOnly(false);
    SpeedButton1->setEnabled(true);
    StatusBar1->SetPanelText(0, QStringLiteral("Загрузка окончена"));
    SetTimerEnabled(Timer3, false);
  });
  // Tried again at every tick until the file can be read; a missing file is
  // not worth a thousand opens a second.
  if (!loaded) SetTimerInterval(Timer3, kStartupRetryMs);
}

void TForm1::Timer1Timer() {
  PollerInputs in;
  in.field_has_text = !Edit1->text().isEmpty();
  in.view_has_lines = conversation_.view().Count() > 0;
  in.cpu_cpu_checked = Cpu31->isChecked();
  const PollerOutputs out = Poll(in);
  SpeedButton1->setEnabled(out.send);
  SpeedButton3->setEnabled(out.convert);
  N3->setEnabled(out.insert);
  SpeedButton2->setEnabled(out.undo);
  N15->setEnabled(out.ctrl_z);
  SetTimerEnabled(Timer6, out.timer6);
  if (!out.timer6) self_dialogue_.TimerDisabled();
  GiveFocusToField();
}

void TForm1::GiveFocusToField() {
  // A modal dialog disables the window; an open menu, or the menu bar in
  // keyboard use, keeps the keys until it is done.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  QWidget* focus = QApplication::focusWidget();
  if (focus == Edit1 || qobject_cast<QMenuBar*>(focus)) return;
  // Focus in the field makes this the active window, but only ever over
  // another window of ours (the editor dialog), never over other programs.
  const QWidget* active = QApplication::activeWindow();
  if (active != nullptr && active != this) activateWindow();
  Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm1::PokePoller() {
  if (poke_pending_ || !Timer1->isActive()) return;
  poke_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    poke_pending_ = false;
    if (Timer1->isActive()) Timer1Timer();
  });
}

void TForm1::SetPollerRunning(bool running) {
  SetTimerEnabled(Timer1, running);
  if (running) PokePoller();
}

void TForm1::Timer2Timer() {
  idle_failures_.Run(errors_, [this] { conversation_.IdleTick(); });
}

void TForm1::SpeedButton1Click() {
  RunCommand(errors_, [this] { SendTurn(); });
}

void TForm1::SendTurn() { TurnSent(self_dialogue_.Send(ToCp1251(Edit1->text()))); }

void TForm1::TurnSent(bool farewell) {
  Edit1->clear();
  if (farewell) SetTimerEnabled(Timer4, true);
}

void TForm1::N3Click() { SpeedButton1Click(); }

void TForm1::SpeedButton2Click() {
  conversation_.Undo();
  SetTimerEnabled(Timer7, true);
}

void TForm1::N15Click() { SpeedButton2Click(); }

void TForm1::N2Click() {
  conversation_.NewDialogue();
  Edit1->clear();
  SetTimerEnabled(Timer7, true);
}

void TForm1::ExitNow() {
  conversation_.Exit();
  close();
}

void TForm1::N4Click() {
  RunCommand(errors_, [this] { ExitNow(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The program ends with the window; nothing may tick on into a closed one.
  for (QTimer* timer : {Timer1, Timer2, Timer3, Timer4, Timer6, Timer7}) timer->stop();
  event->accept();
  emit Closed();
}

void TForm1::Timer4Timer() {
  const FarewellSequence::Outcome outcome = farewell_.Tick(
      &Tag, &moving_window_, errors_, [this] { ExitNow(); },
      [this] { SetTimerEnabled(Timer4, false); });
  // A failed exit is tried again at every tick; it need not load the files
  // forty times a second meanwhile.
  if (outcome == FarewellSequence::Outcome::kExitFailed) {
    SetTimerInterval(Timer4, kFarewellRetryMs);
  }
}

void TForm1::Timer7Timer() {
  // A whole shake within one call would never be seen: the window system
  // shows a position only once control is back in the event loop. So each
  // tick makes one jolt, and the field and the two menus stay locked from
  // the first jolt to the rest position. Enabling Timer7 meanwhile (an undo)
  // changes nothing: the running shake ends at the same rest.
  if (!shake_.running()) {
    shake_.Start(clock_, &random_);
    SetTimerInterval(Timer7, kShakeJoltMs);
  }
  // Locked again at every jolt: the start-up load, finishing meanwhile,
  // opens the field.
  Edit1->setReadOnly(true);
  N1->setEnabled(false);
  N5->setEnabled(false);
  // Until the window manager has framed a window it has just been asked to
  // show, Qt places it as if it had no frame, and the frame then lands a
  // title bar's height above the position asked for: the first jolt waits
  // until the window is on screen.
  if (!ReadyToMove()) return;
  shake_.Step(&moving_window_);
  if (shake_.running()) return;
  Edit1->setReadOnly(false);
  N1->setEnabled(true);
  N5->setEnabled(true);
  SetTimerEnabled(Timer7, false);
}

bool TForm1::ReadyToMove() {
  // Once framed, a window stays framed: a minimised one shakes on.
  if (!framed_) framed_ = windowHandle() != nullptr && windowHandle()->isExposed();
  return framed_ || isHidden();
}

void TForm1::CpuUser1Click() {
  self_dialogue_.SwitchToCpuUser();
  ShowMode();
}

void TForm1::Cpu31Click() {
  self_dialogue_.SwitchToCpuCpu();
  ShowMode();
}

void TForm1::ShowMode() {
  const ModeIndicator& mode = self_dialogue_.indicator();
  StatusBar1->SetPanelText(2, FromCp1251(mode.status));
  CpuUser1->setChecked(mode.cpu_user_checked);
  Cpu31->setChecked(mode.cpu_cpu_checked);
}

void TForm1::N38Click() {
  SetPollerRunning(false);
  emit EditorRequested();
}

void TForm1::Timer6Timer() {
  // The send runs even while its button is disabled (an empty field).
  if (const std::optional<bool> farewell = self_dialogue_.AutomaticTurn(ToCp1251(Edit1->text()))) {
    TurnSent(*farewell);
  }
}
void TForm1::SpeedButton3Click() {
  // One step, so the field sees one change; the caret stays where it was.
  const int caret = Edit1->cursorPosition();
  Edit1->setText(FromCp1251(ConvertLayout(ToCp1251(Edit1->text()))));
  Edit1->setCursorPosition(caret);
}
void TForm1::N6Click() { RunColourCommand(ColourCommand::kMainBackground); }
void TForm1::N21Click() { RunColourCommand(ColourCommand::kViewBackground); }
void TForm1::N9Click() { RunColourCommand(ColourCommand::kButtonCaptions); }
void TForm1::N16Click() { RunColourCommand(ColourCommand::kInputBackground); }
void TForm1::N17Click() { RunColourCommand(ColourCommand::kInputText); }
void TForm1::User1Click() { RunColourCommand(ColourCommand::kUserPhrases); }
void TForm1::Cpu1Click() { RunColourCommand(ColourCommand::kCpuPhrases); }
void TForm1::N40Click() { SwitchScreenLayout(); }

}  // namespace besedka
