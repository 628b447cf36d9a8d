/*
 * Builds a frameless window with a path field, an interval field and two buttons that do the same
 * thing: stop the focus timer and emit EditingEnded. Open() starts that timer and shows the
 * window; on each tick the focus is put in one of the two fields. Closing the window ends the
 * editing in the same way, unless it closes along with the main window.
 */
#include "window/editor_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <limits>

#include "window/input_validator.h"
#include "window/interval_spin_edit.h"
#include "window/qt_text.h"

namespace besedka {
namespace {

// Both fields have the system's highlighted-text colour as background.
void HighlightedTextBackground(QWidget* field) {
  QPalette palette = field->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::HighlightedText));
  field->setPalette(palette);
}

}  // namespace

// A null clock selects the object's own system clock. One passed in is kept as a pointer and
// handed to PickFocusField() at each tick, so it must outlive the window.
TForm2::TForm2(Clock* clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      clock_(clock != nullptr ? clock : &system_clock_) {
  // Never what keeps the program running: it ends with the main window.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("Редактор"));
  setFixedSize(kClientWidth, kClientHeight);
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);

  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(0, 0, kClientWidth, kClientHeight);

  GroupBox1 = new QGroupBox(QStringLiteral("Путь файла:"), this);
  GroupBox1->setGeometry(8, 8, 185, 57);
  Edit1 = new QLineEdit(FromCp1251(kDefaultExchangePath), GroupBox1);
  Edit1->setGeometry(8, 24, 169, 21);
  // QLineEdit stops at 32767 characters by default.
  Edit1->setMaxLength(std::numeric_limits<int>::max());
  // A path is written in Windows-1251: a character it cannot hold would
  // name another file than the one shown.
  Edit1->setValidator(new Cp1251Validator(Edit1, Cp1251Validator::Holds::kOtherText));
  HighlightedTextBackground(Edit1);

  GroupBox2 = new QGroupBox(QStringLiteral("Интервал (сек.):"), this);
  GroupBox2->setGeometry(200, 8, 97, 57);
  SpinEdit1 = new IntervalSpinEdit(GroupBox2);
  SpinEdit1->setGeometry(8, 24, 81, 22);
  HighlightedTextBackground(SpinEdit1);

  Button1 = new QPushButton(QStringLiteral("Хорошо"), this);
  Button1->setGeometry(72, 72, 75, 25);
  Button2 = new QPushButton(QStringLiteral("Отмена"), this);
  Button2->setGeometry(157, 72, 75, 25);
  for (QPushButton* button : {Button1, Button2}) {
    // Neither is the default or cancel button: Enter and Escape press neither.
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

  // What a screen reader says of each control. The interval is read in
  // milliseconds whatever its caption says, and the description says so.
  Edit1->setAccessibleName(QStringLiteral("Путь файла"));
  Edit1->setAccessibleDescription(
      QStringLiteral("Файл, в который записывается ответ в режиме Cpu\\Cpu"));
  SpinEdit1->setAccessibleName(QStringLiteral("Интервал"));
  SpinEdit1->setAccessibleDescription(
      QStringLiteral("Пауза между репликами режима Cpu\\Cpu, в миллисекундах"));
  for (QPushButton* button : {Button1, Button2}) {
    button->setAccessibleName(button->text());
    button->setAccessibleDescription(QStringLiteral("Закончить правку; ничто не отменяется"));
  }
  GroupBox1->setAccessibleDescription(Edit1->accessibleDescription());
  GroupBox2->setAccessibleDescription(SpinEdit1->accessibleDescription());

  setTabOrder(Edit1, SpinEdit1);
  setTabOrder(SpinEdit1, Button1);
  setTabOrder(Button1, Button2);

  // Created stopped; Open() starts it.
  Timer1 = new QTimer(this);
  Timer1->setInterval(kFocusTimerMs);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  // Without a primary screen the window is not centred and keeps its default position.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void TForm2::Open() {
  // Starting a running timer would restart its period.
  if (!Timer1->isActive()) Timer1->start();
  show();
}

// The window is not hidden here; the signal is what tells others that the editing is over.
void TForm2::Button1Click() {
  Timer1->stop();
  emit EditingEnded();
}

void TForm2::Button2Click() { Button1Click(); }

void TForm2::Timer1Timer() {
  // The casts give both branches one type, QWidget*.
  QWidget* field = PickFocusField(clock_, &random_) == EditorField::kPath
                       ? static_cast<QWidget*>(Edit1)
                       : static_cast<QWidget*>(SpinEdit1);
  // activeWindow() is null while no window of this program is active. The window comes forward
  // when another of the program's own windows is active, and stays put while the user works in a
  // different program.
  const QWidget* active = QApplication::activeWindow();
  if (active != nullptr && active != this) {
    raise();
    activateWindow();
  }
  // Done on each tick, even without activation: an inactive window remembers the field for when it
  // becomes active.
  field->setFocus(Qt::OtherFocusReason);
}

std::string TForm2::PathField() const { return ToCp1251(Edit1->text()); }

int TForm2::IntervalField() const { return SpinEdit1->Value(); }

void TForm2::CloseWithMainWindow() {
  // Set before close(), which runs closeEvent() at once; otherwise EditingEnded would be emitted
  // while the main window goes away. The timer is stopped here because that path skips
  // Button1Click().
  main_window_closed_ = true;
  Timer1->stop();
  close();
}

void TForm2::closeEvent(QCloseEvent* event) {
  // A close that does not come from CloseWithMainWindow() counts as pressing Button2.
  if (!main_window_closed_) Button2Click();
  // Accepted in both cases, so the window does close.
  event->accept();
}

}  // namespace besedka
