// The window's ErrorSink: a modal error box with the message and a full stop.
// Only the handler that reports waits in it; timers keep ticking meanwhile.
#ifndef BESEDKA_WINDOW_MESSAGE_BOX_SINK_H_
#define BESEDKA_WINDOW_MESSAGE_BOX_SINK_H_

#include <QPointer>
#include <QWidget>

#include "conversation/error_report.h"

namespace besedka {

class MessageBoxSink : public ErrorSink {
 public:
  // The boxes are centred over `parent` (may be null) and carry its title.
  explicit MessageBoxSink(QWidget* parent = nullptr) : parent_(parent) {}
  void set_parent(QWidget* parent) { parent_ = parent; }

  void Report(const std::string& message_cp1251) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_MESSAGE_BOX_SINK_H_
