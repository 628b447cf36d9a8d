// The main window driven through its controls, keys and timer handlers. Ticks
// are run by calling the handlers; the disk is in memory and errors are
// recorded, so nothing waits and nothing blocks.
#include "window/main_window.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/cp1251.h"
#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/text.h"
#include "window/dialogue_view_model.h"
#include "window/qt_text.h"
#include "window/status_bar.h"
#include "window/test_data_folder.h"

namespace besedka {
namespace {

// Types `text` into `widget` key by key, Cyrillic included (keyClicks takes
// only ASCII).
void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

constexpr char kWords[] = "Base\\Words.Dat";
constexpr char kLog[] = "Base\\Log.Tavrin";

using Folder = CertainAnswersFolder;

// A disk whose start-up load goes on in the background until Finish, which
// ends it as the reading thread would.
class BackgroundLoadDisk : public MemoryDisk {
 public:
  void Preload(const std::string& path, LineList* lines,
               const std::function<void()>& read) override {
    MemoryDisk::Preload(path, lines, read);
    on_read = read;
  }
  bool Preloading() const override { return reading; }
  void Finish() {
    reading = false;
    std::thread(on_read).join();
  }
  std::atomic<bool> reading = true;
  std::function<void()> on_read;
};

}  // namespace

class TForm1Test : public QObject {
  Q_OBJECT

 private:
  // A window that has finished its start-up load.
  std::unique_ptr<TForm1> Started(Folder& folder) {
    auto form = std::make_unique<TForm1>(&folder.disk, &folder.clock, &folder.errors);
    form->Timer3Timer();
    // The start-up shake locks the field until its last jolt; run it to its
    // end here so that typing never races it.
    while (form->Timer7->isActive()) form->Timer7Timer();
    form->Timer1Timer();
    return form;
  }

  // Shown and active, so that keys go through the window's shortcuts.
  static void ShowActive(TForm1& form) {
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Timer1Timer();
    QCOMPARE(QApplication::focusWidget(), form.Edit1);
  }

  static int Turns(TForm1& form) {
    return static_cast<int>(form.conversation().transcript().Count()) / 2;
  }

  // What the reading thread posted, and nothing else: the window's own
  // timers (the shake locks the field) stay out of the way.
  static void DeliverWakeUps() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

  // The start-up load under way: the field locked, the tick armed.
  static void VerifyLoading(TForm1& form) {
    QCOMPARE(form.StatusBar1->PanelText(0), QStringLiteral("Идёт загрузка подождите..."));
    QCOMPARE(form.StatusBar1->PanelText(1), QString());
    QVERIFY(form.Edit1->isReadOnly());
    QVERIFY(!form.SpeedButton1->isEnabled());
    QVERIFY(form.Timer3->isActive());
  }
  // The start-up load done, `count` phrases learned.
  static void VerifyLoaded(TForm1& form, int count) {
    QCOMPARE(form.StatusBar1->PanelText(0), QStringLiteral("Загрузка окончена"));
    QCOMPARE(form.StatusBar1->PanelText(1),
             QStringLiteral("Загружено фраз выученных программой: ") + QString::number(count));
    QVERIFY(!form.Edit1->isReadOnly());
    QVERIFY(!form.Timer3->isActive());
  }

 private slots:
  void startUpShowsTheTextsAndTheLearnedPhraseCount() {
    Folder folder;
    TForm1 form(&folder.disk, &folder.clock, &folder.errors);
    QCOMPARE(form.StatusBar1->PanelText(0), QString());
    QCOMPARE(form.StatusBar1->PanelText(2), QStringLiteral("Режим Cpu\\User"));
    QVERIFY(!form.SpeedButton1->isEnabled());
    QVERIFY(form.Timer3->isActive());

    form.Timer3Timer();
    VerifyLoaded(form, 1);
    QVERIFY(folder.errors.messages.empty());
  }

  // What the window manager is asked for: a title bar with the close button
  // alone, no minimise or maximise, and a size the user cannot change.
  void theTitleBarOffersOnlyTheCloseButtonAtAFixedSize() {
    Folder folder;
    TForm1 form(&folder.disk, &folder.clock, &folder.errors);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const Qt::WindowFlags flags = form.windowHandle()->flags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    for (Qt::WindowType unwanted : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                    Qt::WindowFullscreenButtonHint, Qt::WindowContextHelpButtonHint,
                                    Qt::FramelessWindowHint}) {
      QVERIFY2(!(flags & unwanted), qPrintable(QString::number(unwanted, 16)));
    }
    QCOMPARE(form.windowHandle()->minimumSize(), form.windowHandle()->maximumSize());
    QCOMPARE(form.size(), QSize(587, 361 + form.menuBar()->height()));
  }

  void missingKnowledgeBaseIsReportedOnceAndRetriedAtEveryTick() {
    Folder folder;
    folder.disk.Remove(kWords);
    TForm1 form(&folder.disk, &folder.clock, &folder.errors);
    // FormCreate's own report; creation goes on.
    QCOMPARE(folder.errors.messages, std::vector<std::string>{"Cannot open file Base\\Words.Dat"});

    // A tick that falls due while the error box is open fails silently.
    folder.errors.while_open = [&] { form.Timer3Timer(); };
    for (int tick = 0; tick < 3; ++tick) form.Timer3Timer();
    QCOMPARE(folder.errors.messages.size(), size_t{2});
    VerifyLoading(form);

    folder.disk.Put(kWords, Rows({"База", "ПРИВЕТ^Здравствуйте!;"}));
    form.Timer3Timer();
    VerifyLoaded(form, 1);
    QCOMPARE(folder.errors.messages.size(), size_t{2});
  }

  void ticksWhileTheLoadStillReadsLeaveTheWindowToPaint() {
    Folder folder;
    BackgroundLoadDisk disk;
    disk.Put(kWords, Rows({"База", "ПРИВЕТ^Здравствуйте!;"}));
    TForm1 form(&disk, &folder.clock, &folder.errors);
    for (int tick = 0; tick < 3; ++tick) form.Timer3Timer();
    VerifyLoading(form);
    QCOMPARE(form.Timer3->interval(), TForm1::kStartupReadMs);

    // The read's end runs the tick on the window's thread, once.
    disk.Finish();
    QVERIFY(form.StatusBar1->PanelText(1).isEmpty());
    DeliverWakeUps();
    VerifyLoaded(form, 1);
    QVERIFY(folder.errors.messages.empty());
    const size_t effects = disk.log().size();
    disk.Finish();
    DeliverWakeUps();
    QCOMPARE(disk.log().size(), effects);
  }

  void aReadEndingAfterTheWindowIsGoneWakesNothing() {
    Folder folder;
    BackgroundLoadDisk disk;
    disk.Put(kWords, Rows({"База"}));
    auto form = std::make_unique<TForm1>(&disk, &folder.clock, &folder.errors);
    form.reset();
    disk.Finish();
    DeliverWakeUps();
    QCOMPARE(disk.log(), std::vector<std::string>{"load Base\\Words.Dat"});
    QVERIFY(folder.errors.messages.empty());
  }

  void enablingRulesFollowTheFieldTheViewAndTheMode() {
    Folder folder;
    auto form = Started(folder);
    auto enabled = [&] {
      return QList<bool>{form->SpeedButton1->isEnabled(), form->SpeedButton3->isEnabled(),
                         form->N3->isEnabled(),           form->SpeedButton2->isEnabled(),
                         form->N15->isEnabled(),          form->Timer6->isActive()};
    };
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false, false}));

    Type(form->Edit1, QStringLiteral("п"));
    form->Timer1Timer();
    QCOMPARE(enabled(), (QList<bool>{true, true, true, false, false, false}));

    QTest::keyClick(form->Edit1, Qt::Key_Backspace);
    form->Timer1Timer();
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false, false}));

    form->Cpu31Click();  // also appends its service line to the view
    form->Timer1Timer();
    QCOMPARE(enabled(), (QList<bool>{false, false, false, true, true, true}));

    form->CpuUser1Click();
    form->conversation().view().Clear();
    form->Timer1Timer();
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false, false}));

    // Without a tick of its own, the poller follows a change as soon as the
    // event loop has run once.
    form->Edit1->setText(QStringLiteral("да"));
    QCoreApplication::processEvents();
    QVERIFY(form->SpeedButton1->isEnabled());
    QVERIFY(form->N3->isEnabled());

    // A stopped poller (the editor dialog is open) keeps the states it had.
    form->SetPollerRunning(false);
    form->Edit1->clear();
    QCoreApplication::processEvents();
    QVERIFY(form->SpeedButton1->isEnabled());
  }

  void insertSendsExactlyOneTurnOnlyWithText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("poller_running");  // stopped: the item stays as it was
    QTest::addColumn<bool>("menu_enabled");
    QTest::addColumn<int>("turns");
    QTest::newRow("empty field") << QString() << true << true << 0;
    QTest::newRow("a phrase") << QStringLiteral("привет") << true << true << 1;
    QTest::newRow("item disabled") << QStringLiteral("привет") << false << true << 0;
    QTest::newRow("top menu disabled") << QStringLiteral("привет") << true << false << 0;
  }

  void insertSendsExactlyOneTurnOnlyWithText() {
    QFETCH(QString, typed);
    QFETCH(bool, poller_running);
    QFETCH(bool, menu_enabled);
    QFETCH(int, turns);
    Folder folder;
    auto form = Started(folder);
    ShowActive(*form);
    form->SetPollerRunning(poller_running);
    Type(form->Edit1, typed);
    if (poller_running) form->Timer1Timer();
    form->N1->setEnabled(menu_enabled);

    QTest::keyClick(form->Edit1, Qt::Key_Insert);
    QCOMPARE(Turns(*form), turns);
    QCOMPARE(form->Edit1->text(), turns == 1 ? QString() : typed);
    if (turns == 1) {
      QCOMPARE(form->conversation().view().Count(), size_t{2});
      QCOMPARE(form->conversation().view().Line(1).text, W("Здравствуйте!"));
    }
    QVERIFY(folder.errors.messages.empty());
  }

  void ctrlZInTheFieldUndoesAViewLineNeverTheFieldsText() {
    Folder folder;
    auto form = Started(folder);
    ShowActive(*form);

    // Empty view: Ctrl+Z does nothing at all, not even the field's own undo.
    Type(form->Edit1, QStringLiteral("абв"));
    form->Timer1Timer();
    QTest::keyClick(form->Edit1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->Edit1->text(), QStringLiteral("абв"));
    QCOMPARE(form->conversation().view().Count(), size_t{0});

    form->Edit1->clear();
    Type(form->Edit1, QStringLiteral("привет"));
    form->SpeedButton1Click();
    Type(form->Edit1, QStringLiteral("где"));
    form->Timer1Timer();
    QTest::keyClick(form->Edit1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->Edit1->text(), QStringLiteral("где"));
    QCOMPARE(form->conversation().view().Count(), size_t{1});
    QCOMPARE(form->conversation().transcript().Count(), size_t{1});
    QVERIFY(form->Timer7->isActive());  // the undo shakes the window
  }

  void exitWritesTheLogBlockTheCloseBoxDoesNot_data() {
    QTest::addColumn<bool>("through_exit");
    QTest::newRow("Выход") << true;
    QTest::newRow("close box") << false;
  }

  void exitWritesTheLogBlockTheCloseBoxDoesNot() {
    QFETCH(bool, through_exit);
    Folder folder;
    auto form = Started(folder);
    form->show();
    form->Edit1->setText(QStringLiteral("привет"));
    form->SpeedButton1Click();

    if (through_exit) {
      form->N4Click();
    } else {
      form->close();
    }
    QVERIFY(!form->isVisible());
    const LineList log = folder.disk.Get(kLog);
    if (!through_exit) {
      QCOMPARE(log, Rows({"старая запись"}));
      return;
    }
    QCOMPARE(log.Count(), size_t{1 + 7 + 2});
    QCOMPARE(log[6], W("//Загружено фраз выученных программой: 1"));
    QCOMPARE(log[7], W("USER:     Привет."));
    QCOMPARE(log[8], W("CPU:     Здравствуйте!"));
    QCOMPARE(log[9], std::string(53, '='));
  }

  void missingLogKeepsTheWindowOpenWithTheDialogueIntact() {
    Folder folder;
    auto form = Started(folder);
    form->show();
    form->Edit1->setText(QStringLiteral("привет"));
    form->SpeedButton1Click();
    folder.disk.Remove(kLog);

    form->N4Click();
    QCOMPARE(folder.errors.messages, std::vector<std::string>{"Cannot open file Base\\Log.Tavrin"});
    QVERIFY(form->isVisible());
    QCOMPARE(form->conversation().view().Count(), size_t{2});
    QCOMPARE(form->conversation().transcript().Count(), size_t{2});
    QVERIFY(!folder.disk.Exists(kLog));
  }

  void theFieldTakesOnlyWhatWindows1251HoldsUpTo255Characters() {
    Folder folder;
    auto form = Started(folder);
    form->Edit1->insert(QStringLiteral("Цена 5 € — «да» 世界 \U0001F600!"));
    QCOMPARE(form->Edit1->text(), QStringLiteral("Цена 5 € — «да»  !"));
    // Controls go, DEL and U+0098 too, as the terminal refuses them; pasted
    // breaks and tabs become blanks.
    form->Edit1->clear();
    form->Edit1->insert(QStringLiteral("а\u007Fб\u0098в\u001Fг\tд\nе"));
    QCOMPARE(form->Edit1->text(), QStringLiteral("абвг д е"));
    form->Edit1->clear();
    form->Edit1->insert(QString(300, QChar(u'ж')));
    QCOMPARE(form->Edit1->text(), QString(255, QChar(u'ж')));
    // "^" would end the question of the row the phrase is learned into:
    // typed or pasted, it stays out.
    form->Edit1->clear();
    QTest::keyClicks(form->Edit1, QStringLiteral("ok^_^"));
    QCOMPARE(form->Edit1->text(), QStringLiteral("ok_"));
  }

  // What the field leaves out is named, once, without a box; what is sent
  // is what the field shows.
  void theFieldSaysWhichCharacterItLeftOut_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("said");
    QTest::newRow("a foreign letter") << QStringLiteral("caf\u00E9") << QStringLiteral("caf")
                                      << QStringLiteral("Символ «é» не поддерживается");
    QTest::newRow("outside the BMP, twice")
        << QStringLiteral("да\U0001F600\U0001F600") << QStringLiteral("да")
        << QStringLiteral("Символ «\U0001F600» не поддерживается");
    QTest::newRow("a control and a foreign one")
        << QStringLiteral("а\u0007б世") << QStringLiteral("аб")
        << QStringLiteral("Символы U+0007, «世» не поддерживаются");
    QTest::newRow("the row mark") << QStringLiteral("^_^") << QStringLiteral("_")
                                  << QStringLiteral("Символ «^» не поддерживается");
    QTest::newRow("the row mark and a foreign one")
        << QStringLiteral("вопрос^ответ é") << QStringLiteral("вопросответ ")
        << QStringLiteral("Символы «^», «é» не поддерживаются");
  }
  void theFieldSaysWhichCharacterItLeftOut() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, said);
    Folder folder;
    auto form = Started(folder);
    ShowActive(*form);
    QToolTip::hideText();
    form->Edit1->insert(typed);  // as a paste puts it in
    QCOMPARE(form->Edit1->text(), kept);
    QTRY_COMPARE(QToolTip::text(), said);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(folder.errors.messages.empty());
  }
};

}  // namespace besedka

QTEST_MAIN(besedka::TForm1Test)
#include "main_window_test.moc"
