/*
 * Keeps the interval as text alone and derives the number on each read, so no second copy can fall
 * out of step. validate checks characters but not range; the range is applied on reading, in
 * SetValue and, to the visible text, when the focus leaves. Stepping starts from the bounded
 * number even when the text lies outside the range.
 */
#include "window/interval_spin_edit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <algorithm>

#include "selfdialogue/editor_fields.h"

namespace besedka {
namespace {

// More digits than any value needs, so that a pasted number still fits.
constexpr int kMaxTextLength = 12;

}  // namespace

IntervalSpinEdit::IntervalSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setWrapping(false);
  setAccelerated(false);
  lineEdit()->setMaxLength(kMaxTextLength);
  SetValue(kDefaultIntervalMs);
}

int IntervalSpinEdit::Value() const { return ReadIntervalField(Text().toStdString()); }

void IntervalSpinEdit::SetValue(int value) {
  lineEdit()->setText(QString::number(std::clamp(value, kMinIntervalMs, kMaxIntervalMs)));
}

QString IntervalSpinEdit::Text() const { return lineEdit()->text(); }

int IntervalSpinEdit::Minimum() { return kMinIntervalMs; }

int IntervalSpinEdit::Maximum() { return kMaxIntervalMs; }

void IntervalSpinEdit::stepBy(int steps) {
  // Bounding steps first keeps the sum from overflowing an int: at 60000 a huge step adds at most
  // 60000, and SetValue cuts 120000 back to 60000.
  SetValue(Value() + std::clamp(steps, -kMaxIntervalMs, kMaxIntervalMs));
  lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled IntervalSpinEdit::stepEnabled() const {
  StepEnabled enabled = StepNone;
  if (isReadOnly()) return enabled;
  if (Value() < kMaxIntervalMs) enabled |= StepUpEnabled;
  if (Value() > kMinIntervalMs) enabled |= StepDownEnabled;
  return enabled;
}

QValidator::State IntervalSpinEdit::validate(QString& input, int& /*pos*/) const {
  for (qsizetype i = 0; i < input.size(); ++i) {
    const QChar c = input[i];
    const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
    if (!sign && !c.isDigit()) return QValidator::Invalid;
    // isDigit also accepts digits of other scripts, so this comparison leaves only 0 to 9.
    if (c.isDigit() && (c < QLatin1Char('0') || c > QLatin1Char('9'))) return QValidator::Invalid;
  }
  return QValidator::Acceptable;
}

void IntervalSpinEdit::focusOutEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusOutEvent(event);
  // Only a move to another control: the field keeps its text while the
  // window merely loses the focus to another window.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
    return;
  }
  const QString clamped = QString::fromStdString(ClampIntervalText(Text().toStdString()));
  // Setting an equal text again would still move the cursor to its end.
  if (clamped != Text()) lineEdit()->setText(clamped);
}

}  // namespace besedka
