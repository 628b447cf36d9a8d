// A top-level Qt widget as the window effects see it. Positions are those of
// the frame, as QWidget::pos() and move() take them; sizes are outer sizes.
// The window keeps a fixed size, so a new size becomes its fixed size.
//
// Under a window manager a move or resize is a request, answered later:
// while one is on its way the window still reports where it was, or where an
// earlier request put it. Read then, the farewell's next step would start
// from a stale place and a step would be lost, the more so the slower the
// window manager (a doubled scale factor doubles what it paints). So a value
// asked for counts as the window's until the window system reports it or
// reports a value of its own (the user dragging the window, the window
// manager refusing a size), which then counts.
#ifndef BESEDKA_WINDOW_QT_MOVABLE_WINDOW_H_
#define BESEDKA_WINDOW_QT_MOVABLE_WINDOW_H_

#include <QObject>
#include <QPoint>
#include <QSize>
#include <deque>

#include "conversation/movable_window.h"

class QWidget;

namespace besedka {

class QtMovableWindow : public QObject, public MovableWindow {
 public:
  // `window` must outlive this object.
  explicit QtMovableWindow(QWidget* window);

  int Left() const override;
  int Top() const override;
  int Width() const override;
  int Height() const override;
  void SetLeft(int left) override;
  void SetTop(int top) override;
  // One request to the window system; the client area keeps at least one
  // pixel each way.
  void SetBounds(int left, int top, int width, int height) override;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPoint Position() const;
  QSize Size() const;
  void Move(QPoint position);

  QWidget* window_;
  // Asked for and not yet reported, oldest first.
  std::deque<QPoint> asked_positions_;
  std::deque<QSize> asked_sizes_;
  bool asking_ = false;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_QT_MOVABLE_WINDOW_H_
