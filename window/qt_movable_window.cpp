#include "window/qt_movable_window.h"

#include <QWidget>
#include <algorithm>

namespace besedka {

int QtMovableWindow::Left() const { return window_->x(); }

int QtMovableWindow::Top() const { return window_->y(); }

int QtMovableWindow::Width() const { return window_->frameGeometry().width(); }

int QtMovableWindow::Height() const { return window_->frameGeometry().height(); }

void QtMovableWindow::SetLeft(int left) { window_->move(left, window_->y()); }

void QtMovableWindow::SetTop(int top) { window_->move(window_->x(), top); }

void QtMovableWindow::SetBounds(int left, int top, int width, int height) {
  // setGeometry places the client area: the frame's margins lie around it.
  const QRect client = window_->geometry();
  const QRect frame = window_->frameGeometry();
  const QSize size(std::max(1, width - (frame.width() - client.width())),
                   std::max(1, height - (frame.height() - client.height())));
  // Lowering the minimum first and the maximum last keeps the fixed size
  // from sending a resize of its own: each would be another request.
  window_->setMinimumSize(size.boundedTo(window_->minimumSize()));
  window_->setGeometry(QRect(QPoint(left, top) + (client.topLeft() - frame.topLeft()), size));
  window_->setFixedSize(window_->size());
}

}  // namespace besedka
