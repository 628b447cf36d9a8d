// The window's ErrorSink: a modal error box with the message and a full stop.
// The box is opened from the event loop and nothing waits in it: a timer
// whose handler waited there would not tick again until the box closed, and
// the timers that retry a missing file must go on trying, so that the first
// tick that finds the file does its work with the box still open.
#ifndef BESEDKA_WINDOW_MESSAGE_BOX_SINK_H_
#define BESEDKA_WINDOW_MESSAGE_BOX_SINK_H_

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "conversation/error_report.h"

namespace besedka {

class MessageBoxSink : public ErrorSink {
 public:
  // The boxes are centred over `parent` (may be null) and carry its title;
  // the parent is the one set when the box opens, not when it is reported.
  explicit MessageBoxSink(QWidget* parent = nullptr) : parent_(parent) {}
  void set_parent(QWidget* parent) { parent_ = parent; }

  // Returns at once; the box opens when the event loop next runs, modal to
  // the whole program, and goes when it is answered or its parent is deleted.
  // A report whose box has not opened yet when the sink is destroyed is lost.
  void Report(const std::string& message_cp1251) override;

 private:
  void Open(const QString& text);

  QPointer<QWidget> parent_;
  QObject posted_;  // the pending boxes go with the sink
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_MESSAGE_BOX_SINK_H_
