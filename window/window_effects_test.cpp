// The window effects and the idle remark on the main window, offscreen: the
// shake, the farewell sequence and the remark in the view. Ticks are run by
// calling the handlers, except in the one test that lets the real timers
// pace the start-up shake.
#include <QAction>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "conversation/window_shake.h"
#include "platform/cp1251.h"
#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/recording_error_sink.h"
#include "testing/text.h"
#include "window/dialogue_view_model.h"
#include "window/dialogue_view_widget.h"
#include "window/main_window.h"
#include "window/qt_movable_window.h"
#include "window/test_data_folder.h"

namespace besedka {
namespace {

constexpr char kLog[] = "Base\\Log.Tavrin";
constexpr char kPause[] = "Base\\Pause.Dat";

using Folder = CertainAnswersFolder;

// Records every position the window system reports for a window.
class MoveRecorder : public QObject {
 public:
  explicit MoveRecorder(QWidget* window) : window_(window) { window->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Move) positions.push_back(window_->pos());
    return false;
  }
  std::vector<QPoint> positions;

 private:
  QWidget* window_;
};

}  // namespace

class WindowEffectsTest : public QObject {
  Q_OBJECT

 private:
  // A window on screen that has finished its start-up load; its shake has
  // not begun.
  static std::unique_ptr<TForm1> Started(Folder& folder) {
    auto form = std::make_unique<TForm1>(&folder.disk, &folder.clock, &folder.errors);
    form->conversation().set_clock_waiter([&folder] { folder.clock.Advance(1); });
    form->Timer3Timer();
    form->Timer7->stop();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    form->Timer7->start();
    return form;
  }

  // Runs the shake's ticks until it stops itself, checking each jolt; returns
  // the number of ticks.
  static int ShakeToRest(TForm1& form) {
    const QSize size = form.size();
    int ticks = 0;
    while (form.Timer7->isActive() && ticks < 1000) {
      form.Timer7Timer();
      ++ticks;
      if (!form.Timer7->isActive()) break;
      if (form.x() < 95 || form.x() > 105 || form.y() < 95 || form.y() > 105) {
        qWarning() << "jolt" << ticks << "at" << form.pos();
        return -1;
      }
      if (!form.Edit1->isReadOnly() || form.N1->isEnabled() || form.N5->isEnabled()) {
        qWarning() << "jolt" << ticks << "left the field or the menus open";
        return -1;
      }
    }
    if (form.size() != size) return -1;
    return ticks;
  }

  static void Say(TForm1& form, const QString& phrase) {
    form.Edit1->setText(phrase);
    form.SpeedButton1Click();
  }

 private slots:
  void initTestCase() { SilenceFixedSizeWarnings(); }

  void startUpShakeIsPacedByTheEventLoopAndComesToRest() {
    Folder folder;
    auto form = Started(folder);
    QVERIFY(form);
    QVERIFY(form->Timer7->isActive());
    // Somewhere else first, with that move delivered before the shake begins.
    form->Timer7->stop();
    form->move(400, 300);
    QCoreApplication::processEvents();
    MoveRecorder recorder(form.get());
    form->Timer7->start();
    QTRY_VERIFY_WITH_TIMEOUT(!form->Timer7->isActive(), 30000);

    QCOMPARE(form->pos(), QPoint(103, 98));
    QVERIFY(!form->Edit1->isReadOnly());
    QVERIFY(form->N1->isEnabled());
    QVERIFY(form->N5->isEnabled());
    // Shown one jolt at a time. A move to where the window already is shows
    // nothing, so fewer than the 2 x (150 to 255) + 2 moves may be seen.
    QVERIFY(recorder.positions.size() > 150);
    QVERIFY(recorder.positions.size() <= 2 * 255 + 2);
    // The first move is the top edge's: the left one is still where it was.
    QCOMPARE(recorder.positions.front().x(), 400);
    for (size_t i = 0; i < recorder.positions.size(); ++i) {
      const QPoint p = recorder.positions[i];
      const bool in_range =
          (i == 0 || (p.x() >= 95 && p.x() <= 105)) && p.y() >= 95 && p.y() <= 105;
      QVERIFY2(in_range, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }
  }

  // A window the window manager has not framed yet is placed by its client
  // area: a jolt then would put the frame a title bar's height above the
  // band. The first jolt waits until the window is on screen.
  void theFirstJoltWaitsUntilTheWindowIsOnScreen() {
    Folder folder;
    TForm1 form(&folder.disk, &folder.clock, &folder.errors);
    form.Timer3Timer();
    form.move(400, 300);
    form.show();
    QVERIFY(!form.windowHandle()->isExposed());
    const QPoint shown_at = form.frameGeometry().topLeft();
    for (int tick = 0; tick < 3; ++tick) form.Timer7Timer();
    QCOMPARE(form.frameGeometry().topLeft(), shown_at);
    QVERIFY(form.Timer7->isActive());
    // Locked from the start all the same.
    QVERIFY(form.Edit1->isReadOnly());
    QVERIFY(!form.N1->isEnabled() && !form.N5->isEnabled());

    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Timer7Timer();
    QVERIFY(form.frameGeometry().topLeft() != shown_at);
  }

  // After every jolt of a whole shake, the frame's left and top edges lie in
  // the band, and the shake takes one tick a jolt and one to come to rest.
  void everyPositionOfAWholeShakeLiesInTheBand_data() {
    QTest::addColumn<uint>("ms");
    for (uint ms : {0u, 1u, 12'345'678u, 45'296'789u, 86'399'999u}) {
      QTest::newRow(qPrintable(QString::number(ms))) << ms;
    }
  }

  void everyPositionOfAWholeShakeLiesInTheBand() {
    QFETCH(uint, ms);
    Folder folder;
    auto form = Started(folder);
    QVERIFY(form);
    ShakeToRest(*form);
    form->move(600, 400);
    folder.clock.Set(ms);
    Say(*form, QStringLiteral("привет"));
    form->SpeedButton2Click();

    Random expected(ms);
    const int jolts = DrawJoltCount(&expected);
    int ticks = 0;
    while (form->Timer7->isActive()) {
      form->Timer7Timer();
      ++ticks;
      const QPoint at = form->frameGeometry().topLeft();
      QVERIFY2(at.x() >= 95 && at.x() <= 105 && at.y() >= 95 && at.y() <= 105,
               qPrintable(QStringLiteral("tick %1: %2,%3").arg(ticks).arg(at.x()).arg(at.y())));
      QVERIFY(ticks <= jolts + 1);
    }
    QCOMPARE(ticks, jolts + 1);
    QCOMPARE(form->frameGeometry().topLeft(), QPoint(103, 98));
  }

  void undoAndNewDialogueBringTheWindowBackToRest_data() {
    QTest::addColumn<bool>("undo");
    QTest::newRow("undo") << true;
    QTest::newRow("new dialogue") << false;
  }

  void undoAndNewDialogueBringTheWindowBackToRest() {
    QFETCH(bool, undo);
    Folder folder;
    auto form = Started(folder);
    QVERIFY(form);
    const int first = ShakeToRest(*form);
    QVERIFY(first >= 151 && first <= 256);
    Say(*form, QStringLiteral("привет"));
    form->move(500, 400);  // dragged away

    folder.clock.Advance(1234);
    undo ? form->SpeedButton2Click() : form->N2Click();
    QVERIFY(form->Timer7->isActive());
    for (int i = 0; i < 10; ++i) form->Timer7Timer();
    // Another undo in the middle of a shake lets it run on to its end.
    form->SpeedButton2Click();
    const int rest = ShakeToRest(*form);
    QVERIFY(rest > 0);
    QVERIFY(10 + rest <= 256);
    QCOMPARE(form->pos(), QPoint(103, 98));
    QVERIFY(!form->Edit1->isReadOnly());
    QVERIFY(form->N1->isEnabled() && form->N5->isEnabled());
  }

  // Under a window manager a request is answered later, and the answer to
  // an earlier one can come after a later one was made: the later one still
  // counts as where the window is, so that no farewell step is lost. A value
  // of the window system's own (the user dragging the window) counts at once.
  void aRequestCountsUntilTheWindowSystemAnswersIt() {
    QWidget window;
    window.setFixedSize(200, 100);
    window.move(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QtMovableWindow movable(&window);
    const QSize frame = window.frameGeometry().size();
    const QPoint client_offset = window.geometry().topLeft() - window.frameGeometry().topLeft();
    const QSize margins = frame - window.size();
    // The window system puts the window somewhere, as a late answer would.
    auto report = [&](QPoint frame_position, QSize frame_size) {
      window.setMinimumSize(0, 0);
      window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      window.setGeometry(QRect(frame_position + client_offset, frame_size - margins));
    };
    auto where = [&] {
      return QRect(movable.Left(), movable.Top(), movable.Width(), movable.Height());
    };

    // Asked twice; the answer to the first comes, late.
    movable.SetBounds(297, 198, frame.width() - 10, frame.height() - 8);
    movable.SetBounds(294, 196, frame.width() - 20, frame.height() - 16);
    report(QPoint(297, 198), frame - QSize(10, 8));
    QCOMPARE(where(), QRect(294, 196, frame.width() - 20, frame.height() - 16));
    // An edge moved alone keeps the other where it was asked to be.
    movable.SetTop(150);
    QCOMPARE(where().topLeft(), QPoint(294, 150));
    // The window system's own place and size count at once.
    report(QPoint(500, 400), frame);
    QCOMPARE(where(), QRect(500, 400, frame.width(), frame.height()));
    movable.SetLeft(90);
    QCOMPARE(where().topLeft(), QPoint(90, 400));
  }

  void farewellCreepsAwayShrinksAndExitsOnTheEightiethTick() {
    Folder folder;
    auto form = Started(folder);
    QVERIFY(form);
    ShakeToRest(*form);
    form->move(600, 500);
    const QRect start = form->frameGeometry();
    Say(*form, QStringLiteral("пока"));
    QVERIFY(form->Timer4->isActive());
    QCOMPARE(form->Tag, 0);

    form->Timer4Timer();
    QCOMPARE(form->frameGeometry(),
             QRect(start.x() - 3, start.y() - 2, start.width() - 10, start.height() - 8));
    for (int tick = 2; tick < 40; ++tick) form->Timer4Timer();
    Say(*form, QStringLiteral("пока"));  // a second farewell changes nothing
    QCOMPARE(form->Tag, 39);
    for (int tick = 40; tick < 80; ++tick) form->Timer4Timer();
    QVERIFY(form->isVisible());
    QCOMPARE(form->pos(), start.topLeft() - QPoint(237, 158));
    QVERIFY(form->width() < 20 && form->height() < 20);  // as small as it goes

    form->Timer4Timer();
    QVERIFY(!form->isVisible());
    QVERIFY(!form->Timer4->isActive());
    QVERIFY(folder.errors.messages.empty());
    const LineList log = folder.disk.Get(kLog);
    QCOMPARE(log[log.Count() - 3], W("USER:     Пока."));
    QCOMPARE(log.Count(), size_t{1 + 7 + 4});
  }

  void failedFarewellExitIsReportedOnceAndRetriedWithoutMoving() {
    Folder folder;
    auto form = Started(folder);
    QVERIFY(form);
    ShakeToRest(*form);
    Say(*form, QStringLiteral("пока"));
    for (int tick = 1; tick < 80; ++tick) form->Timer4Timer();
    const QRect before = form->frameGeometry();
    const LineList log = folder.disk.Get(kLog);
    folder.disk.Remove(kLog);

    for (int tick = 80; tick < 85; ++tick) form->Timer4Timer();
    QCOMPARE(folder.errors.messages, std::vector<std::string>{"Cannot open file Base\\Log.Tavrin"});
    QVERIFY(form->isVisible());
    QVERIFY(form->Timer4->isActive());
    QCOMPARE(form->frameGeometry(), before);
    // Still usable meanwhile.
    Say(*form, QStringLiteral("привет"));
    QCOMPARE(form->conversation().transcript().Count(), size_t{4});

    folder.disk.Put(kLog, log);
    form->Timer4Timer();
    QVERIFY(!form->isVisible());
    QVERIFY(!form->Timer4->isActive());
    QCOMPARE(folder.disk.Get(kLog).Count(), size_t{1 + 7 + 4});
  }

  void idleRemarkIsShownInTheGeneralColourOnly() {
    Folder folder;
    auto form = Started(folder);
    QVERIFY(form);
    form->conversation().colours().general = 0x8000FF;
    Say(*form, QStringLiteral("привет"));
    auto* model = static_cast<DialogueViewModel*>(form->RichEdit1->model());
    int ticks = 0;
    while (model->rowCount() == 2 && ticks < 200) {
      folder.clock.Advance(1000);
      form->Timer2Timer();
      ++ticks;
    }
    QVERIFY(ticks >= 60 && ticks <= 90);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->Text(2), QStringLiteral("Вы здесь?"));
    QCOMPARE(model->Colour(2), QColor(0x80, 0x00, 0xFF));
    QCOMPARE(form->conversation().transcript().Count(), size_t{2});
  }

  void missingRemarkFileIsReportedOnceAndTriedAgainAtEveryTick() {
    Folder folder;
    auto form = Started(folder);
    QVERIFY(form);
    folder.disk.Remove(kPause);
    for (int tick = 0; tick < 150; ++tick) {
      folder.clock.Advance(1000);
      form->Timer2Timer();
    }
    QCOMPARE(folder.errors.messages, std::vector<std::string>{"Cannot open file Base\\Pause.Dat"});
    QCOMPARE(form->conversation().state().idle_counter, 150);

    folder.disk.Put(kPause, Rows({"Вы здесь?"}));
    folder.clock.Advance(1000);
    form->Timer2Timer();
    QCOMPARE(form->conversation().view().Count(), size_t{1});
    QCOMPARE(form->conversation().state().idle_counter, 0);
  }
};

}  // namespace besedka

QTEST_MAIN(besedka::WindowEffectsTest)
#include "window_effects_test.moc"
