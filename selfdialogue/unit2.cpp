/*
 * Builds a small frameless settings window of fixed size and centres it on the primary screen. The
 * constructor makes all the widgets and connects both buttons to handlers that emit the same
 * signal, EditingEnded. Nothing here reads the fields or hides the window; that is left to whoever
 * receives the signal.
 */
#include "selfdialogue/unit2.h"

#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

namespace besedka {

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("Редактор"));
  setFixedSize(kClientWidth, kClientHeight);
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  setFont(font);

  // Made before its siblings, so it stacks beneath them; created last, it would cover the whole
  // window and take their clicks.
  auto* bevel = new QFrame(this);  // Bevel1
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  bevel->setGeometry(0, 0, kClientWidth, kClientHeight);

  GroupBox1 = new QGroupBox(QStringLiteral("Путь файла:"), this);
  GroupBox1->setGeometry(8, 8, 185, 57);
  Edit1 = new QLineEdit(QStringLiteral("D:\\Txt.Dat"), GroupBox1);
  Edit1->setGeometry(8, 24, 169, 21);

  GroupBox2 = new QGroupBox(QStringLiteral("Интервал (сек.):"), this);
  GroupBox2->setGeometry(200, 8, 97, 57);
  SpinEdit1 = new QSpinBox(GroupBox2);
  SpinEdit1->setGeometry(8, 24, 81, 22);
  // The range comes first: a new QSpinBox allows 0 to 99 and would clamp 1000 to 99.
  SpinEdit1->setRange(1, 60000);
  SpinEdit1->setValue(1000);

  Button1 = new QPushButton(QStringLiteral("Хорошо"), this);
  Button1->setGeometry(72, 72, 75, 25);
  Button2 = new QPushButton(QStringLiteral("Отмена"), this);
  Button2->setGeometry(157, 72, 75, 25);
  for (QPushButton* button : {Button1, Button2}) {
    button->setAutoDefault(false);  // Enter presses neither
  }
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

  // Without a screen the window keeps its default place.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void TForm2::Button1Click() { emit EditingEnded(); }
void TForm2::Button2Click() { emit EditingEnded(); }

}  // namespace besedka
