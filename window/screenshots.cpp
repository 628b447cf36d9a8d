// Drives the main window through the "Настройки" menu and saves a picture of
// the whole screen at each stage: at rest after the shake, recoloured, a
// colour dialog open, full screen, normal again, half-way through the
// farewell; and prints where the window is at each. For looking at, not a
// test; the same at QT_SCALE_FACTOR=2 on a screen twice as large should
// look the same, twice as large:
//   Xvfb :9 -screen 0 800x600x24 & DISPLAY=:9 openbox &
//   DISPLAY=:9 QT_QPA_PLATFORM=xcb build/bin/window_screenshots OUT_DIR
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <functional>

#include "platform/clock.h"
#include "platform/cp1251.h"
#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/text.h"
#include "window/application.h"
#include "window/dialogue_view_widget.h"
#include "window/main_window.h"

namespace besedka {
namespace {

class PrintErrors : public ErrorSink {
 public:
  void Report(const std::string& message) override {
    std::fprintf(stderr, "error: %s\n", Cp1251ToUtf8(message).c_str());
  }
};

void Settle(int ms = 600) { QTest::qWait(ms); }

void Shoot(const QString& dir, const QString& name, const TForm1* window = nullptr,
           int settle_ms = 600) {
  Settle(settle_ms);
  QScreen* screen = QGuiApplication::primaryScreen();
  const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
  screen->grabWindow(0).save(path);
  std::printf("%s", qPrintable(path));
  if (window != nullptr) {
    // In the program's pixels; the screen's are these times the ratio.
    const QRect frame = window->frameGeometry();
    std::printf("  frame %d,%d %dx%d, view %dx%d, scale %g", frame.x(), frame.y(), frame.width(),
                frame.height(), window->RichEdit1->width(), window->RichEdit1->height(),
                window->devicePixelRatioF());
  }
  std::printf("\n");
}

// Answers the colour dialogs in the order they open: each gets the next
// colour, after its `before` (if any) has had a look at the open dialog.
class DialogAnswers {
 public:
  struct Answer {
    QColor colour;
    std::function<void()> before;
  };

  DialogAnswers() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(20);
  }
  void Add(const QColor& colour, std::function<void()> before = {}) {
    answers_.push_back({colour, std::move(before)});
  }

 private:
  void Look() {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    if (busy_ || dialog == nullptr || !dialog->isVisible() || answers_.empty()) return;
    busy_ = true;
    Answer answer = answers_.front();
    answers_.pop_front();
    dialog->setCurrentColor(answer.colour);
    if (answer.before) answer.before();
    dialog->accept();
    busy_ = false;
  }

  QTimer timer_;
  std::deque<Answer> answers_;
  bool busy_ = false;
};

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  using namespace besedka;
  QApplication app(argc, argv);
  SetUpApplication(&app);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

  MemoryDisk disk;
  disk.Put("Base\\Words.Dat", Rows({"База", "ПРИВЕТ^Здравствуйте! Как вас зовут?;"}));
  disk.Put("Base\\W1.Dat", Rows({"А вы как думаете?"}));
  disk.Put("Base\\W2.Dat", Rows({"Расскажите подробнее."}));
  disk.Put("Base\\Povtor.Dat", Rows({"Вы это уже говорили."}));
  disk.Put("Base\\X.Dat", Rows({"Давайте без грубостей."}));
  disk.Put("Base\\BigString.Dat", Rows({"Слишком длинно."}));
  disk.Put("Base\\Pause.Dat", Rows({"Вы здесь?"}));
  disk.Put("Base\\Log.Tavrin", LineList());
  FakeClock clock;
  PrintErrors errors;
  DialogAnswers answers;
  TForm1 form(&disk, &clock, &errors);
  form.show();
  Shoot(dir, QStringLiteral("0-at-rest"), &form, 6000);  // start-up load and the shake

  auto say = [&](const char* utf8) {
    form.Edit1->setText(QString::fromUtf8(utf8));
    form.SpeedButton1Click();
  };
  say("привет");
  say("Меня зовут Анна");
  form.Edit1->setText(QStringLiteral("Ghbdtn? rfr ltkf&"));
  Shoot(dir, QStringLiteral("1-normal-typed-latin"), &form);
  form.SpeedButton3Click();
  Shoot(dir, QStringLiteral("2-normal-after-er"));

  // Recolour everything; the user's and the computer's later phrases too.
  answers.Add(QColor(0, 0, 160));
  form.User1->trigger();
  answers.Add(QColor(160, 0, 0));
  form.Cpu1->trigger();
  say("привет");
  answers.Add(QColor(255, 255, 200));
  form.N21->trigger();
  answers.Add(QColor(0, 128, 128));
  form.N6->trigger();
  answers.Add(QColor(255, 240, 220));
  form.N16->trigger();
  answers.Add(QColor(128, 0, 128));
  form.N17->trigger();
  answers.Add(QColor(0, 128, 0));
  answers.Add(QColor(200, 0, 0), [&] { Shoot(dir, QStringLiteral("3-dialog-open-second-run")); });
  answers.Add(QColor(0, 0, 255));
  form.N9->trigger();
  form.Edit1->setText(QStringLiteral("Ghbdtn"));
  Shoot(dir, QStringLiteral("4-recoloured"));

  form.N40->trigger();
  Shoot(dir, QStringLiteral("5-full-screen"), &form);
  form.N40->trigger();
  Shoot(dir, QStringLiteral("6-normal-again"), &form);

  // Forty of the farewell's eighty steps, then the rest and the exit.
  form.move(400, 300);
  Settle();
  say("пока");
  if (!QTest::qWaitFor([&] { return form.Tag >= 40; }, 10000)) return 1;
  form.Timer4->stop();
  Shoot(dir, QStringLiteral("7-farewell-half-way"), &form);
  form.Timer4->start();
  if (!QTest::qWaitFor([&] { return !form.isVisible(); }, 10000)) return 1;
  return 0;
}
