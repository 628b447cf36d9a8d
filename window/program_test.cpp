// The program as main() puts it together, run through its own event loop
// offscreen: every way to quit ends the loop and takes the editor dialog
// along, whatever state the dialog is in, and only "Выход" and the farewell
// write the conversation log.
#include "window/program.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

#include "platform/memory_disk.h"
#include "testing/text.h"
#include "window/test_data_folder.h"

namespace besedka {
namespace {

constexpr char kLog[] = "Base\\Log.Tavrin";

// What the event loop returns when the program did not end by itself: the
// watchdog ends it so that a failing run reports instead of hanging.
constexpr int kStillRunning = 99;
constexpr int kWatchdogMs = 20000;

struct Folder {
  Folder() { PutTestDataFolder(&disk, {"База", "ПРИВЕТ^Здравствуйте!;"}, {"старая запись"}); }
  MemoryDisk disk;
  FakeClock clock;
  RecordingErrorSink errors;
};

// Runs the program's event loop; `steps` run in turn, each once the loop has
// gone round after the one before. Returns what the loop returned.
int RunEventLoop(std::vector<std::function<void()>> steps) {
  auto next = std::make_shared<std::function<void(size_t)>>();
  *next = [next, steps](size_t i) {
    if (i >= steps.size()) return;
    steps[i]();
    QTimer::singleShot(0, [next, i] { (*next)(i + 1); });
  };
  QTimer::singleShot(0, [next] { (*next)(0); });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
  watchdog.start(kWatchdogMs);
  const int result = QApplication::exec();
  *next = nullptr;  // breaks the cycle the steps hold
  return result;
}

void Say(TForm1& form, const QString& phrase) {
  form.Edit1->setText(phrase);
  form.SpeedButton1Click();
}

}  // namespace

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The offscreen plugin warns at every change of a fixed size.
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
          if (text.contains(QStringLiteral("propagateSizeHints"))) return;
          qt_message_output(type, context, text);
        });
  }

  void everyWayToQuitEndsTheProgramWithTheEditor_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("log_written");
    for (const char* editor : {"never opened", "being edited", "left open"}) {
      QTest::addRow("Выход, editor %s", editor) << QStringLiteral("exit") << editor << true;
      QTest::addRow("farewell, editor %s", editor) << QStringLiteral("farewell") << editor << true;
      QTest::addRow("close box, editor %s", editor)
          << QStringLiteral("close box") << editor << false;
    }
  }

  void everyWayToQuitEndsTheProgramWithTheEditor() {
    QFETCH(QString, way);
    QFETCH(QString, editor);
    QFETCH(bool, log_written);
    Folder folder;
    Program program(&folder.disk, &folder.clock, &folder.errors);
    TForm1& form1 = program.form1;
    TForm2& form2 = program.form2;
    form1.Timer3Timer();
    program.Show();

    const int result = RunEventLoop({
        [&] { Say(form1, QStringLiteral("привет")); },
        [&] {
          if (editor != QStringLiteral("never opened")) form1.N38Click();
        },
        [&] {
          if (editor == QStringLiteral("left open")) form2.Button1Click();
        },
        [&] {
          if (way == QStringLiteral("exit")) {
            form1.N4Click();
          } else if (way == QStringLiteral("farewell")) {
            Say(form1, QStringLiteral("пока"));
            for (int tick = 0; tick < TForm1::kFarewellSteps; ++tick) form1.Timer4Timer();
          } else {
            form1.windowHandle()->close();  // as the window manager closes it
          }
        },
    });

    QCOMPARE(result, 0);
    QVERIFY(!form1.isVisible());
    QVERIFY(!form2.isVisible());
    QVERIFY(!form2.Timer1->isActive());
    QVERIFY(folder.errors.messages.empty());
    const LineList log = folder.disk.Get(kLog);
    if (!log_written) {
      QCOMPARE(log, Rows({"старая запись"}));
      return;
    }
    QCOMPARE(log[1 + 6], W("USER:     Привет."));
    QCOMPARE(log[log.Count() - 1], std::string(53, '='));
  }

  // The desktop's close command (Alt+F4) on the editor ends the editing as
  // "Отмена" does and hides the dialog; the program goes on.
  void closingTheEditorLeavesTheProgramRunning() {
    Folder folder;
    Program program(&folder.disk, &folder.clock, &folder.errors);
    TForm1& form1 = program.form1;
    TForm2& form2 = program.form2;
    form1.Timer3Timer();
    program.Show();
    bool poller_stopped = false, editor_hidden = false, poller_running = false, main_shown = false,
         shown_again = false;

    const int result = RunEventLoop({
        [&] {
          form1.N38Click();
          poller_stopped = !form1.Timer1->isActive();
          form2.windowHandle()->close();
        },
        [&] {
          editor_hidden = !form2.isVisible();
          poller_running = form1.Timer1->isActive();
          main_shown = form1.isVisible();
          form1.N38Click();
          shown_again = form2.isVisible();
        },
        [&] { form1.N4Click(); },
    });

    QCOMPARE(result, 0);
    QVERIFY(poller_stopped);
    QVERIFY(editor_hidden);
    QVERIFY(poller_running);
    QVERIFY(main_shown);
    QVERIFY(shown_again);
  }
};

}  // namespace besedka

QTEST_MAIN(besedka::ProgramTest)
#include "program_test.moc"
