// The real error box over the real event loop: a timer that keeps meeting a
// missing file goes on ticking while its box is open, shows one box for the
// whole run of failures, and does its work at the first tick that finds the
// file, with nobody pressing OK.
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "testing/certain_answers.h"
#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/text.h"
#include "window/main_window.h"
#include "window/message_box_sink.h"
#include "window/program.h"
#include "window/test_data_folder.h"

namespace besedka {
namespace {

constexpr char kExchange[] = "D:\\Txt.Dat";
constexpr char kPause[] = "Base\\Pause.Dat";
constexpr char kLog[] = "Base\\Log.Tavrin";

QList<QMessageBox*> OpenBoxes(QWidget* window) {
  QList<QMessageBox*> open;
  for (QMessageBox* box : window->findChildren<QMessageBox*>()) {
    if (box->isVisible()) open << box;
  }
  return open;
}

}  // namespace

class ErrorBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SilenceFixedSizeWarnings(); }

  void aTimerGoesOnTickingBehindItsOwnBox_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("automatic turn, exchange file missing")
        << QString::fromLatin1(kExchange) << QStringLiteral("Cannot open file D:\\Txt.Dat.");
    QTest::newRow("idle remark, remark file missing")
        << QString::fromLatin1(kPause) << QStringLiteral("Cannot open file Base\\Pause.Dat.");
    QTest::newRow("farewell, log missing")
        << QString::fromLatin1(kLog) << QStringLiteral("Cannot open file Base\\Log.Tavrin.");
  }
  void aTimerGoesOnTickingBehindItsOwnBox() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    MemoryDisk disk;
    PutCertainAnswers(&disk, {"База", "ПРИВЕТ^Здравствуйте!;"});
    const std::string path = file.toStdString();
    const LineList kept = path == kExchange ? Rows({"привет"}) : disk.Get(path);
    disk.Remove(path);
    FakeClock clock;
    MessageBoxSink errors;
    Program program(&disk, &clock, &errors);
    TForm1& form = program.form1;
    errors.set_parent(&form);
    // A clock that moves whenever the idle remarks wait for it.
    form.conversation().set_clock_waiter([&clock] { clock.Advance(1); });
    form.Timer3Timer();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The timer under test, made quick; its failing ticks change nothing.
    QTimer* timer = nullptr;
    std::function<bool()> done;
    if (path == kExchange) {
      timer = form.Timer6;
      timer->setInterval(10);
      form.Cpu31Click();
      done = [&] { return form.conversation().transcript().Count() >= 2; };
    } else if (path == kPause) {
      timer = form.Timer2;
      timer->setInterval(1);
      done = [&] { return form.conversation().view().Count() == 1; };
    } else {
      timer = form.Timer4;
      form.Edit1->setText(QStringLiteral("пока"));
      form.SpeedButton1Click();
      done = [&] { return !form.isVisible(); };
    }
    int ticks = 0;
    connect(timer, &QTimer::timeout, this, [&ticks] { ++ticks; });

    QTRY_COMPARE_WITH_TIMEOUT(OpenBoxes(&form).size(), 1, 20000);
    QCOMPARE(OpenBoxes(&form).first()->text(), message);
    QVERIFY(!done());
    // Ticks go on behind the box, each failing without a second box.
    const int ticks_at_box = ticks;
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= ticks_at_box + 3, 20000);
    QCOMPARE(OpenBoxes(&form).size(), 1);
    QVERIFY(!done());

    disk.Put(path, kept);
    QTRY_VERIFY_WITH_TIMEOUT(done(), 20000);
    // Nobody has answered the box: it is still there unless the window,
    // gone at last, took it along.
    if (path != kLog) QCOMPARE(OpenBoxes(&form).size(), 1);
  }
};

}  // namespace besedka

QTEST_MAIN(besedka::ErrorBoxTest)
#include "error_box_test.moc"
