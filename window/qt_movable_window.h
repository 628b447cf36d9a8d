// A top-level Qt widget as the window effects see it. Positions are those of
// the frame, as QWidget::pos() and move() take them; sizes are outer sizes.
// The window keeps a fixed size, so a new size becomes its fixed size.
#ifndef BESEDKA_WINDOW_QT_MOVABLE_WINDOW_H_
#define BESEDKA_WINDOW_QT_MOVABLE_WINDOW_H_

#include "conversation/movable_window.h"

class QWidget;

namespace besedka {

class QtMovableWindow : public MovableWindow {
 public:
  // `window` must outlive this object.
  explicit QtMovableWindow(QWidget* window) : window_(window) {}

  int Left() const override;
  int Top() const override;
  int Width() const override;
  int Height() const override;
  void SetLeft(int left) override;
  void SetTop(int top) override;
  // One request to the window system; the client area keeps at least one
  // pixel each way.
  void SetBounds(int left, int top, int width, int height) override;

 private:
  QWidget* window_;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_QT_MOVABLE_WINDOW_H_
