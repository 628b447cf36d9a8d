/*
 * Queues each reported message, already converted to QString, as a call on posted_, whose
 * destruction drops calls still pending; Open then shows the box without blocking.
 */
#include "window/message_box_sink.h"

#include <QMessageBox>

#include "window/qt_text.h"

namespace besedka {

void MessageBoxSink::Report(const std::string& message_cp1251) {
  QMetaObject::invokeMethod(
      &posted_, [this, text = FromCp1251(WithFullStop(message_cp1251))] { Open(text); },
      Qt::QueuedConnection);
}

void MessageBoxSink::Open(const QString& text) {
  QWidget* parent = parent_.data();
  auto* box = new QMessageBox(QMessageBox::Critical, parent ? parent->windowTitle() : QString(),
                              text, QMessageBox::Ok, parent);
  // With a null parent nothing else would delete the box.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  box->show();
}

}  // namespace besedka
