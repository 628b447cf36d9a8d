#include "window/message_box_sink.h"

#include <QMessageBox>

#include "window/qt_text.h"

namespace besedka {

void MessageBoxSink::Report(const std::string& message_cp1251) {
  QWidget* parent = parent_.data();
  QMessageBox box(QMessageBox::Critical, parent ? parent->windowTitle() : QString(),
                  FromCp1251(WithFullStop(message_cp1251)), QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace besedka
