// For the window tests: a small data folder in memory in which every reply
// file and pool holds one row, so that each answer is certain.
#ifndef BESEDKA_WINDOW_TEST_DATA_FOLDER_H_
#define BESEDKA_WINDOW_TEST_DATA_FOLDER_H_

#include <QString>
#include <QtGlobal>
#include <string_view>
#include <vector>

#include "testing/memory_disk.h"
#include "testing/text.h"

namespace besedka {

// Puts the data files into `disk`: the knowledge base and the log with the
// given rows (UTF-8), the others with one row each.
inline void PutTestDataFolder(MemoryDisk* disk, const std::vector<std::string_view>& knowledge,
                              const std::vector<std::string_view>& log = {}) {
  disk->Put("Base\\Words.Dat", Rows(knowledge));
  disk->Put("Base\\W1.Dat", Rows({"Что?"}));
  disk->Put("Base\\W2.Dat", Rows({"Понимаю."}));
  disk->Put("Base\\Povtor.Dat", Rows({"Уже было."}));
  disk->Put("Base\\X.Dat", Rows({"Не грубите."}));
  disk->Put("Base\\BigString.Dat", Rows({"Длинно."}));
  disk->Put("Base\\Pause.Dat", Rows({"Вы здесь?"}));
  disk->Put("Base\\Log.Tavrin", Rows(log));
}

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
