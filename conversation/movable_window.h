// The main window as the two window effects see it: its outer edges and size
// in screen pixels, read and changed one at a time. The Qt window implements
// it (qt_movable_window.h); tests record the changes.
#ifndef BESEDKA_CONVERSATION_MOVABLE_WINDOW_H_
#define BESEDKA_CONVERSATION_MOVABLE_WINDOW_H_

namespace besedka {

class MovableWindow {
 public:
  virtual ~MovableWindow() = default;

  // As the window system reports them at the moment they are read: the left
  // and top edges of the frame, the outer width and height.
  virtual int Left() const = 0;
  virtual int Top() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // One change of the window's position: the other edge and the size stay.
  virtual void SetLeft(int left) = 0;
  virtual void SetTop(int top) = 0;
  // One change of position and size together. A size the window system
  // refuses to go below leaves the window at its smallest.
  virtual void SetBounds(int left, int top, int width, int height) = 0;
};

}  // namespace besedka

#endif  // BESEDKA_CONVERSATION_MOVABLE_WINDOW_H_
