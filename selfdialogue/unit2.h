// The editor dialog Form2 ("Редактор"): the two settings of the Cpu\Cpu mode,
// the path the replies are written to and the pace of the automatic turns.
// A frameless window, created hidden; it knows nothing of the main window:
// whoever shows it listens to EditingEnded.
#ifndef BESEDKA_SELFDIALOGUE_UNIT2_H_
#define BESEDKA_SELFDIALOGUE_UNIT2_H_

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace besedka {

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 305;
  static constexpr int kClientHeight = 105;

  explicit TForm2(QWidget* parent = nullptr);

  void Button1Click();  // "Хорошо"
  void Button2Click();  // "Отмена": the same

  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* Edit1 = nullptr;  // the path field: "D:\Txt.Dat" at start
  QGroupBox* GroupBox2 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;  // the interval field, 1 to 60000, 1000 at start
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

 signals:
  // Either button was pressed: the main window's poller may run again.
  void EditingEnded();
};

}  // namespace besedka

#endif  // BESEDKA_SELFDIALOGUE_UNIT2_H_
