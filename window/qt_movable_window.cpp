#include "window/qt_movable_window.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace besedka {
namespace {

// Enough for the moves of one farewell step or one jolt many times over;
// older requests are long answered.
constexpr size_t kMaxAsked = 32;

template <typename T>
void Ask(const T& value, std::deque<T>* asked) {
  asked->push_back(value);
  if (asked->size() > kMaxAsked) asked->pop_front();
}

// A report of a value asked for settles it and every request before it; a
// report of any other value is the window system's own, and settles all.
template <typename T>
void Reported(const T& value, std::deque<T>* asked) {
  const auto it = std::find(asked->begin(), asked->end(), value);
  if (it == asked->end()) {
    asked->clear();
  } else {
    asked->erase(asked->begin(), it + 1);
  }
}

}  // namespace

QtMovableWindow::QtMovableWindow(QWidget* window) : window_(window) {
  window_->installEventFilter(this);
}

bool QtMovableWindow::eventFilter(QObject* watched, QEvent* event) {
  // Qt echoes every request at once, as it is made: no answer yet. By the
  // time an event comes, the widget holds what it reports (the events
  // themselves give the frame's place for an echo, the client area's for an
  // answer).
  if (watched != window_ || asking_) return false;
  if (event->type() == QEvent::Move) {
    Reported(window_->frameGeometry().topLeft(), &asked_positions_);
  } else if (event->type() == QEvent::Resize) {
    Reported(window_->frameGeometry().size(), &asked_sizes_);
  }
  return false;
}

QPoint QtMovableWindow::Position() const {
  return asked_positions_.empty() ? window_->frameGeometry().topLeft() : asked_positions_.back();
}

QSize QtMovableWindow::Size() const {
  return asked_sizes_.empty() ? window_->frameGeometry().size() : asked_sizes_.back();
}

int QtMovableWindow::Left() const { return Position().x(); }

int QtMovableWindow::Top() const { return Position().y(); }

int QtMovableWindow::Width() const { return Size().width(); }

int QtMovableWindow::Height() const { return Size().height(); }

void QtMovableWindow::Move(QPoint position) {
  Ask(position, &asked_positions_);
  asking_ = true;
  window_->move(position);
  asking_ = false;
}

void QtMovableWindow::SetLeft(int left) { Move(QPoint(left, Top())); }

void QtMovableWindow::SetTop(int top) { Move(QPoint(Left(), top)); }

void QtMovableWindow::SetBounds(int left, int top, int width, int height) {
  // setGeometry places the client area: the frame's margins lie around it.
  const QRect client = window_->geometry();
  const QRect frame = window_->frameGeometry();
  const QSize margins = frame.size() - client.size();
  const QSize size(std::max(1, width - margins.width()), std::max(1, height - margins.height()));
  Ask(QPoint(left, top), &asked_positions_);
  Ask(size + margins, &asked_sizes_);
  asking_ = true;
  // Lowering the minimum first and the maximum last keeps the fixed size
  // from sending a resize of its own: each would be another request.
  window_->setMinimumSize(size.boundedTo(window_->minimumSize()));
  window_->setGeometry(QRect(QPoint(left, top) + (client.topLeft() - frame.topLeft()), size));
  window_->setFixedSize(window_->size());
  asking_ = false;
}

}  // namespace besedka
