// The editor dialog on its own and joined to the main window as the program
// joins them. Timer ticks are run by calling the handlers; the disk is in
// memory and errors are recorded, so nothing waits and nothing blocks.
#include "window/editor_dialog.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "platform/cp1251.h"
#include "selfdialogue/self_dialogue.h"
#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/recording_error_sink.h"
#include "testing/text.h"
#include "window/editor_wiring.h"
#include "window/interval_spin_edit.h"
#include "window/main_window.h"
#include "window/status_bar.h"
#include "window/test_data_folder.h"

namespace besedka {
namespace {

// Replaces the field's text as a user would: select all, type.
void TypeInto(QWidget* field, const QString& text) {
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

// The two windows as the program makes them, over a data folder in memory
// whose knowledge base answers "привет!".
struct Program {
  Program() {
    PutCertainAnswers(&disk, {"База", "ПРИВЕТ!^Здравствуйте!;"});
    form1 = std::make_unique<TForm1>(&disk, &clock, &errors);
    form2 = std::make_unique<TForm2>(&clock);
    ConnectEditor(form1.get(), form2.get());
    form1->Timer3Timer();
    form1->Timer1Timer();
  }
  ~Program() {
    form2.reset();
    form1.reset();
  }
  size_t ViewLines() const { return form1->conversation().view().Count(); }

  MemoryDisk disk;
  FakeClock clock;
  RecordingErrorSink errors;
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm2> form2;
};

// The controls the Tab key visits, in order, from the path field on.
QWidgetList TabOrder(TForm2& form) {
  QWidgetList order;
  QWidget* widget = form.Edit1;
  do {
    // The spin field's own line edit is part of the spin field.
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->parentWidget() != form.SpinEdit1) {
      order.append(widget);
    }
    widget = widget->nextInFocusChain();
  } while (widget != form.Edit1 && order.size() < 10);
  return order;
}

}  // namespace

class TForm2Test : public QObject {
  Q_OBJECT

 private slots:
  void theDialogIsAFramelessBoxWithItsFieldsAtTheirStartValues() {
    TForm2 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Редактор"));
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(form.isHidden());
    QCOMPARE(form.size(), QSize(305, 105));
    QCOMPARE(form.Bevel1->geometry(), QRect(0, 0, 305, 105));
    QCOMPARE(form.GroupBox1->title(), QStringLiteral("Путь файла:"));
    QCOMPARE(form.GroupBox2->title(), QStringLiteral("Интервал (сек.):"));
    QCOMPARE(form.Edit1->parentWidget(), form.GroupBox1);
    QCOMPARE(form.Edit1->geometry(), QRect(8, 24, 169, 21));
    QCOMPARE(form.SpinEdit1->parentWidget(), form.GroupBox2);
    QCOMPARE(form.SpinEdit1->geometry(), QRect(8, 24, 81, 22));
    QCOMPARE(form.Button1->text(), QStringLiteral("Хорошо"));
    QCOMPARE(form.Button2->text(), QStringLiteral("Отмена"));
    QCOMPARE(form.PathField(), std::string("D:\\Txt.Dat"));
    QCOMPARE(form.IntervalField(), 1000);
    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(form.Timer1->interval(), 2000);
    QCOMPARE(TabOrder(form), (QWidgetList{form.Edit1, form.SpinEdit1, form.Button1, form.Button2}));

    // No length limit on the path.
    const QString long_path = QStringLiteral("D:\\") + QString(40000, QLatin1Char('a'));
    form.Edit1->setText(long_path);
    QCOMPARE(form.Edit1->text(), long_path);

    // A path is no phrase: "^" is an ordinary character of a file name.
    form.Edit1->clear();
    form.Edit1->insert(QStringLiteral("D:\\^_^.Dat"));
    QCOMPARE(form.Edit1->text(), QStringLiteral("D:\\^_^.Dat"));
  }

  void enterAndEscapePressNeitherButton() {
    TForm2 form;
    QSignalSpy ended(&form, &TForm2::EditingEnded);
    form.Open();
    for (QWidget* focus : {static_cast<QWidget*>(form.Edit1), static_cast<QWidget*>(form.Button1),
                           static_cast<QWidget*>(form.Button2)}) {
      focus->setFocus();
      for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(focus, key);
      }
    }
    QCOMPARE(ended.count(), 0);
    QVERIFY(form.isVisible());
  }

  // The desktop's close command (Alt+F4) is "Отмена" and hides the dialog;
  // closed with the main window, it ends no editing.
  void theDesktopsCloseEndsTheEditingAndHidesTheDialog_data() {
    QTest::addColumn<bool>("with_main_window");
    QTest::newRow("Alt+F4") << false;
    QTest::newRow("the main window closed") << true;
  }
  void theDesktopsCloseEndsTheEditingAndHidesTheDialog() {
    QFETCH(bool, with_main_window);
    TForm2 form;
    QSignalSpy ended(&form, &TForm2::EditingEnded);
    form.Open();
    QVERIFY(form.windowHandle() != nullptr);
    QVERIFY(!form.testAttribute(Qt::WA_QuitOnClose));
    if (with_main_window) {
      form.CloseWithMainWindow();
    } else {
      form.windowHandle()->close();
    }
    QVERIFY(!form.isVisible());
    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(ended.count(), with_main_window ? 0 : 1);
  }

  void theIntervalFieldReadsItsTextAndClampsWhenTheFocusMovesOn_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("after_leaving");
    QTest::newRow("a value") << QStringLiteral("250") << 250 << QStringLiteral("250");
    QTest::newRow("emptied") << QString() << 1 << QString();
    QTest::newRow("zero") << QStringLiteral("0") << 1 << QStringLiteral("1");
    QTest::newRow("negative") << QStringLiteral("-20") << 1 << QStringLiteral("1");
    QTest::newRow("too large") << QStringLiteral("99999") << 60000 << QStringLiteral("60000");
    QTest::newRow("letters refused") << QStringLiteral("7x5") << 75 << QStringLiteral("75");
  }
  void theIntervalFieldReadsItsTextAndClampsWhenTheFocusMovesOn() {
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(QString, after_leaving);
    TForm2 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    TypeInto(form.SpinEdit1, typed);
    // Read while still being typed: never below 1, never above 60000.
    QCOMPARE(form.IntervalField(), value);
    form.Edit1->setFocus(Qt::TabFocusReason);
    QCOMPARE(form.SpinEdit1->Text(), after_leaving);
    QCOMPARE(form.IntervalField(), value);
  }

  void theArrowKeysStepWithinTheRange() {
    TForm2 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.SpinEdit1->setFocus();
    QTest::keyClick(form.SpinEdit1, Qt::Key_Up);
    QCOMPARE(form.IntervalField(), 1001);
    form.SpinEdit1->SetValue(60000);
    QTest::keyClick(form.SpinEdit1, Qt::Key_Up);
    QCOMPARE(form.IntervalField(), 60000);
    form.SpinEdit1->SetValue(2);
    QTest::keyClick(form.SpinEdit1, Qt::Key_Down);
    QTest::keyClick(form.SpinEdit1, Qt::Key_Down);
    QCOMPARE(form.IntervalField(), 1);
  }

  void theFocusTimerPutsTheFocusOnEitherField() {
    FakeClock clock;
    TForm2 form(&clock);
    form.Open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(form.Timer1->isActive());
    bool path = false;
    bool interval = false;
    for (uint32_t ms = 0; ms < 40000 && !(path && interval); ms += 2000) {
      clock.Set(ms);
      Random expected;
      expected.Reseed(ms);
      const bool to_path = (expected.Draw(6) + 1) % 2 == 1;
      form.Timer1Timer();
      QWidget* focus = form.focusWidget();
      if (to_path) {
        QCOMPARE(focus, form.Edit1);
      } else {
        QVERIFY(focus == form.SpinEdit1 || focus->parentWidget() == form.SpinEdit1);
      }
      (to_path ? path : interval) = true;
    }
    QVERIFY(path && interval);
  }

  void openingTheEditorStopsThePollerUntilEitherButton_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("Хорошо") << true;
    QTest::newRow("Отмена") << false;
  }
  void openingTheEditorStopsThePollerUntilEitherButton() {
    QFETCH(bool, ok);
    Program program;
    TForm1& form1 = *program.form1;
    TForm2& form2 = *program.form2;
    QVERIFY(form1.Timer1->isActive());

    form1.N38Click();
    QVERIFY(!form1.Timer1->isActive());
    QVERIFY(form2.isVisible());
    QVERIFY(form2.Timer1->isActive());

    // Meanwhile the mode changes, but Timer6 keeps the state it had.
    form1.Cpu31Click();
    QCoreApplication::processEvents();
    QVERIFY(!form1.Timer6->isActive());
    QVERIFY(form1.Cpu31->isChecked());

    (ok ? form2.Button1 : form2.Button2)->click();
    QVERIFY(form1.Timer1->isActive());
    QVERIFY(!form2.Timer1->isActive());
    QVERIFY(form2.isVisible());  // left open, behind the main window
    form1.Timer1Timer();
    QVERIFY(form1.Timer6->isActive());
    QCOMPARE(form1.Timer6->interval(), 3000);

    // Back to Cpu\User with the editor open: the automatic turns go on.
    form1.N38Click();
    form1.CpuUser1Click();
    QCoreApplication::processEvents();
    QVERIFY(form1.Timer6->isActive());
    form2.Button2->click();
    form1.Timer1Timer();
    QVERIFY(!form1.Timer6->isActive());
  }

  void modeCommandsShowTheModeAndItsServiceLine() {
    Program program;
    TForm1& form1 = *program.form1;
    form1.Cpu31Click();
    QCOMPARE(form1.StatusBar1->PanelText(2), QStringLiteral("Режим Cpu\\Cpu"));
    QVERIFY(form1.Cpu31->isChecked());
    QVERIFY(!form1.CpuUser1->isChecked());
    QCOMPARE(program.ViewLines(), size_t{1});
    form1.CpuUser1Click();
    form1.CpuUser1Click();
    QCOMPARE(form1.StatusBar1->PanelText(2), QStringLiteral("Режим Cpu\\User"));
    QVERIFY(!form1.Cpu31->isChecked());
    QVERIFY(form1.CpuUser1->isChecked());
    QCOMPARE(program.ViewLines(), size_t{5});
    QCOMPARE(form1.conversation().view().Line(3).text, W("Сервис:   // Режим диалога Cpu\\User."));
    QCOMPARE(form1.conversation().view().Line(3).colour, kTeal);
  }

  void theAutomaticTurnReadsBothFieldsAndRunsWhileTheButtonIsDisabled() {
    Program program;
    TForm1& form1 = *program.form1;
    TForm2& form2 = *program.form2;
    program.disk.Put("D:\\Txt.Dat", Rows({"привет!"}));
    form1.Cpu31Click();
    form1.Timer1Timer();
    QVERIFY(!form1.SpeedButton1->isEnabled());

    TypeInto(form2.SpinEdit1, QStringLiteral("250"));
    form2.Edit1->setText(QStringLiteral("D:\\Ответ.Dat"));
    form1.Timer6Timer();
    QCOMPARE(form1.Timer6->interval(), 250);
    QCOMPARE(program.disk.Get(W("D:\\Ответ.Dat")), Rows({"Здравствуйте!"}));
    QCOMPARE(program.disk.Get("D:\\Txt.Dat"), Rows({"привет!"}));

    // The user's own send in the Cpu\Cpu mode writes there as well.
    form2.Edit1->setText(QStringLiteral("D:\\Своё.Dat"));
    form1.Edit1->setText(QStringLiteral("не это"));
    form1.SpeedButton1Click();
    QVERIFY(program.disk.Exists(W("D:\\Своё.Dat")));
    QCOMPARE(form1.Edit1->text(), QString());

    // An emptied interval field gives 1 ms, never a stopped timer.
    TypeInto(form2.SpinEdit1, QString());
    form1.Timer6Timer();
    QCOMPARE(form1.Timer6->interval(), 1);
    QVERIFY(program.errors.messages.empty());
  }

  void failuresOfTheAutomaticTurnAreReportedOncePerRunUntilTheTimerStops() {
    Program program;
    TForm1& form1 = *program.form1;
    form1.Cpu31Click();
    form1.Timer1Timer();
    for (int tick = 0; tick < 3; ++tick) form1.Timer6Timer();
    QCOMPARE(program.errors.messages, std::vector<std::string>{"Cannot open file D:\\Txt.Dat"});

    // Switching to Cpu\User disables the timer at the next poller tick,
    // which ends the run.
    form1.CpuUser1Click();
    form1.Timer1Timer();
    form1.Cpu31Click();
    form1.Timer1Timer();
    form1.Timer6Timer();
    QCOMPARE(program.errors.messages.size(), size_t{2});

    // Unwritable target: the automatic turns once, the user's sends each time.
    program.disk.Put("D:\\Txt.Dat", Rows({"привет!"}));
    program.disk.FailSaves("D:\\Txt.Dat");
    form1.Edit1->setText(QStringLiteral("поле"));
    form1.Timer6Timer();
    form1.Timer6Timer();
    QCOMPARE(program.errors.messages.size(), size_t{3});
    QCOMPARE(program.errors.messages.back(), std::string("Cannot create file D:\\Txt.Dat"));
    QCOMPARE(form1.Edit1->text(), QStringLiteral("поле"));  // the state update was skipped
    form1.SpeedButton1Click();
    form1.SpeedButton1Click();
    QCOMPARE(program.errors.messages.size(), size_t{5});
  }
};

}  // namespace besedka

QTEST_MAIN(besedka::TForm2Test)
#include "editor_dialog_test.moc"
