// Makes Insert and Ctrl+Z the window's keys before the focused control's.
// A focused QLineEdit claims Ctrl+Z (its own undo) and Insert reaches it as a
// key press; this filter, installed on the application, stops both for every
// widget of one window: the shortcut map then runs the window's action, and a
// key the action did not take is dropped, so the field never sees it.
#ifndef BESEDKA_WINDOW_SHORTCUT_FILTER_H_
#define BESEDKA_WINDOW_SHORTCUT_FILTER_H_

#include <QObject>

class QKeyEvent;
class QWidget;

namespace besedka {

class WindowShortcutFilter : public QObject {
  Q_OBJECT

 public:
  // Filters key events for `window` and its children; `window` owns the filter.
  explicit WindowShortcutFilter(QWidget* window);

  // True for Insert (plain or keypad) and Ctrl+Z.
  static bool IsWindowKey(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_SHORTCUT_FILTER_H_
