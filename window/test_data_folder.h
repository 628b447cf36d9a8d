// For the window tests: a small data folder in memory in which every reply
// file and pool holds one row, so that each answer is certain, and quiet
// offscreen output.
#ifndef BESEDKA_WINDOW_TEST_DATA_FOLDER_H_
#define BESEDKA_WINDOW_TEST_DATA_FOLDER_H_

#include <QString>
#include <QtGlobal>
#include <string_view>
#include <vector>

#include "testing/certain_answers.h"

namespace besedka {

// The offscreen plugin warns at every change of a fixed size: silenced, so
// that a test's output shows what matters.
inline void SilenceFixedSizeWarnings() {
  qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.contains(QStringLiteral("propagateSizeHints"))) return;
        qt_message_output(type, context, text);
      });
}

}  // namespace besedka

#endif  // BESEDKA_WINDOW_TEST_DATA_FOLDER_H_
