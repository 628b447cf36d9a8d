// The editor dialog Form2 ("Редактор"): the two settings of the Cpu\Cpu mode,
// the path the replies are written to and the pace of the automatic turns.
// A frameless window, created hidden and never hidden again once shown. It
// keeps no copy of its settings: the Cpu\Cpu mode reads the fields
// (EditorFields) whenever it needs a value, so an edit takes effect at once,
// whichever button is pressed afterwards or none. It knows nothing of the
// main window: whoever opens it listens to EditingEnded.
#ifndef BESEDKA_WINDOW_EDITOR_DIALOG_H_
#define BESEDKA_WINDOW_EDITOR_DIALOG_H_

#include <QWidget>
#include <string>

#include "platform/clock.h"
#include "platform/random.h"
#include "selfdialogue/editor_fields.h"

class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace besedka {

class IntervalSpinEdit;

class TForm2 : public QWidget, public EditorFields {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 305;
  static constexpr int kClientHeight = 105;
  static constexpr int kFocusTimerMs = 2000;

  // `clock` reseeds the focus timer's draws and must outlive the dialog;
  // nullptr takes the system's clock.
  explicit TForm2(Clock* clock = nullptr, QWidget* parent = nullptr);

  // The main window's "Редактор" (after it has stopped its state poller):
  // starts the focus timer and shows the dialog. Showing it when it is
  // shown changes nothing; it comes to the front at the focus timer's tick.
  void Open();
  void Button1Click();  // "Хорошо": stops the focus timer, emits EditingEnded
  void Button2Click();  // "Отмена": exactly the same; nothing is reverted
  // The focus timer: every 2000 ms the keyboard focus lands on one of the
  // two fields, each with an even chance, and the dialog becomes the active
  // window (over our main window, never over another program's).
  void Timer1Timer();

  // The main window has closed: the program ends, and the dialog goes with
  // it, shown or hidden, without ending any editing.
  void CloseWithMainWindow();

  // EditorFields: what the Cpu\Cpu mode reads.
  std::string PathField() const override;  // Edit1's text in Windows-1251
  int IntervalField() const override;      // SpinEdit1's value, 1 to 60000

  QFrame* Bevel1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* Edit1 = nullptr;  // the path field: "D:\Txt.Dat" at start, no length limit
  QGroupBox* GroupBox2 = nullptr;
  IntervalSpinEdit* SpinEdit1 = nullptr;  // the interval field: 1000 at start
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QTimer* Timer1 = nullptr;  // the focus timer, disabled at start

 signals:
  // Either button was pressed: the main window's poller runs again and the
  // main window is shown.
  void EditingEnded();

 protected:
  // The dialog has no close box; the desktop's close command (Alt+F4) ends
  // the editing as "Отмена" does, so the main window's state poller runs
  // again, and hides the dialog until the next "Редактор".
  void closeEvent(QCloseEvent* event) override;

 private:
  bool main_window_closed_ = false;
  SystemClock system_clock_;
  Clock* clock_;
  Random random_;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_EDITOR_DIALOG_H_
