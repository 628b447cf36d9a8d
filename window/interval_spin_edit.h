// The editor's interval field: a whole-number spin field from 1 to 60000
// whose text is what the user typed. Its value is read from the text at the
// moment it is needed (ReadIntervalField): an emptied field reads as 1 and
// stays empty, a number being typed outside the range reads as the nearer
// bound and is replaced by it when the focus moves to another control.
#ifndef BESEDKA_WINDOW_INTERVAL_SPIN_EDIT_H_
#define BESEDKA_WINDOW_INTERVAL_SPIN_EDIT_H_

#include <QAbstractSpinBox>
#include <QString>

namespace besedka {

class IntervalSpinEdit : public QAbstractSpinBox {
  Q_OBJECT
  // Read by screen readers, as a spin box's value and range.
  Q_PROPERTY(int value READ Value WRITE SetValue)
  Q_PROPERTY(int minimum READ Minimum CONSTANT)
  Q_PROPERTY(int maximum READ Maximum CONSTANT)

 public:
  explicit IntervalSpinEdit(QWidget* parent = nullptr);

  // The value of the text, always within 1 to 60000.
  int Value() const;
  void SetValue(int value);
  QString Text() const;
  static int Minimum();
  static int Maximum();

  // The arrows and the Up and Down keys: the value plus `steps`, kept
  // within the range.
  void stepBy(int steps) override;

 protected:
  StepEnabled stepEnabled() const override;
  // Lets in a sign and digits only: every such text has a value.
  QValidator::State validate(QString& input, int& pos) const override;
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_INTERVAL_SPIN_EDIT_H_
