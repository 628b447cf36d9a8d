// A window for the effects' tests: keeps its geometry and records every change
// in order. Like a real window system it refuses sizes below a smallest one.
#ifndef BESEDKA_TESTING_FAKE_MOVABLE_WINDOW_H_
#define BESEDKA_TESTING_FAKE_MOVABLE_WINDOW_H_

#include <algorithm>
#include <ostream>
#include <vector>

#include "conversation/movable_window.h"

namespace besedka {

class FakeMovableWindow : public MovableWindow {
 public:
  struct Change {
    char what;  // 'L', 'T', 'W' or 'H'
    int value;
    friend bool operator==(const Change&, const Change&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Change& change) {
      return out << change.what << change.value;
    }
  };

  FakeMovableWindow(int left, int top, int width, int height)
      : left_(left), top_(top), width_(width), height_(height) {}

  int Left() const override { return left_; }
  int Top() const override { return top_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetLeft(int left) override { changes.push_back({'L', left_ = left}); }
  void SetTop(int top) override { changes.push_back({'T', top_ = top}); }
  // Recorded as its four values, in the order top, left, width, height.
  void SetBounds(int left, int top, int width, int height) override {
    changes.push_back({'T', top_ = top});
    changes.push_back({'L', left_ = left});
    changes.push_back({'W', width_ = std::max(width, kMin)});
    changes.push_back({'H', height_ = std::max(height, kMin)});
  }

  static constexpr int kMin = 40;
  std::vector<Change> changes;

 private:
  int left_, top_, width_, height_;
};

}  // namespace besedka

#endif  // BESEDKA_TESTING_FAKE_MOVABLE_WINDOW_H_
