#include "window/shortcut_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace besedka {

WindowShortcutFilter::WindowShortcutFilter(QWidget* window) : QObject(window), window_(window) {
  qApp->installEventFilter(this);
}

bool WindowShortcutFilter::IsWindowKey(const QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  if (event.key() == Qt::Key_Insert) return mods == Qt::NoModifier;
  if (event.key() == Qt::Key_Z) return mods == Qt::ControlModifier;
  return false;
}

bool WindowShortcutFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) {
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != window_) return false;
  if (!IsWindowKey(*static_cast<QKeyEvent*>(event))) return false;
  // Ignored override: the shortcut map goes on to the window's action. A key
  // press or release that gets here was not taken by an enabled action: drop it.
  event->ignore();
  return true;
}

}  // namespace besedka
