// Draws the main window after a short conversation, without a display, and
// saves it as a PNG: the picture of the program in its AppStream metadata.
//   QT_QPA_PLATFORM=offscreen build/bin/window_picture docs/window.png
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "platform/cp1251.h"
#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/text.h"
#include "window/application.h"
#include "window/main_window.h"

namespace besedka {
namespace {

// Runs the real form on an in-memory disk with a tiny word base, so the picture does not depend on
// files of an installed program. Phrases go in through the form's own edit field and button
// handler, and the widget is then grabbed into a file. Errors the form reports go to stderr.
class PrintErrors : public ErrorSink {
 public:
  void Report(const std::string& message) override {
    // Messages are CP1251 bytes and must be converted to read correctly on a UTF-8 terminal.
    std::fprintf(stderr, "error: %s\n", Cp1251ToUtf8(message).c_str());
  }
};

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  using namespace besedka;
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_picture FILE.png\n");
    return 2;
  }
  QApplication app(argc, argv);
  SetUpApplication(&app);

  MemoryDisk disk;
  // Apart from case, the text before ^ opens a phrase typed below: МЕНЯ ЗОВУТ and "Меня зовут
  // Анна".
  disk.Put("Base\\Words.Dat", Rows({"База", "ПРИВЕТ^Здравствуйте! Как вас зовут?;",
                                    "МЕНЯ ЗОВУТ^Очень приятно! Как у вас дела?;",
                                    "ХОРОШО^Рада слышать. О чём поговорим?;"}));
  disk.Put("Base\\W1.Dat", Rows({"А вы как думаете?"}));
  disk.Put("Base\\W2.Dat", Rows({"Очень приятно. Расскажите о себе."}));
  disk.Put("Base\\Povtor.Dat", Rows({"Вы это уже говорили."}));
  disk.Put("Base\\X.Dat", Rows({"Давайте без грубостей."}));
  disk.Put("Base\\BigString.Dat", Rows({"Слишком длинно."}));
  disk.Put("Base\\Pause.Dat", Rows({"Вы здесь?"}));
  disk.Put("Base\\Log.Tavrin", LineList());
  FakeClock clock;
  PrintErrors errors;
  // The form gets pointers to these locals, which are declared first and so destroyed after it.
  TForm1 form(&disk, &clock, &errors);
  form.show();
  // qWait keeps the event loop running in real time, which a plain sleep would not.
  QTest::qWait(6000);  // the start-up load and the shake

  for (const char* phrase : {"привет", "Меня зовут Анна", "хорошо, спасибо"}) {
    form.Edit1->setText(QString::fromUtf8(phrase));
    form.SpeedButton1Click();
  }
  // Not submitted, so the picture shows text still in the input field.
  form.Edit1->setText(QStringLiteral("О погоде"));
  QTest::qWait(300);
  // Qt picks the image format from the file suffix; a failed save exits with 1, wrong usage with
  // 2.
  if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "window_picture: cannot save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
