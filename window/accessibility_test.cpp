// The windows as a screen reader sees them, through Qt's accessibility
// interfaces: every control has a name and a description, the dialogue view
// gives out its lines and announces each new one, and Tab goes in the order
// the eye does.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QFrame>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/recording_error_sink.h"
#include "testing/text.h"
#include "window/dialogue_view_accessible.h"
#include "window/dialogue_view_widget.h"
#include "window/interval_spin_edit.h"
#include "window/program.h"
#include "window/status_bar.h"
#include "window/test_data_folder.h"

namespace besedka {
namespace {

using Folder = CertainAnswersFolder;

// A widget Qt builds a control of: a spin field's line edit, a view's
// scroll bars, the menu bar's overflow button.
bool PartOfAControl(const QWidget* widget) {
  // Only the direct parent is looked at. A top-level window has none, and since qobject_cast gives
  // null for null, it counts as no part of a control.
  const QWidget* parent = widget->parentWidget();
  return qobject_cast<const QAbstractSpinBox*>(parent) ||
         qobject_cast<const QAbstractItemView*>(parent) || qobject_cast<const QMenuBar*>(parent);
}

// The controls of `window` a user works with: buttons, fields, spin fields
// and the view.
QWidgetList Controls(QWidget* window) {
  QWidgetList controls;
  // findChildren() goes down the whole widget tree, so it also meets the line edit inside a spin
  // field. That one is a QLineEdit like any other and would be listed as a control of its own but
  // for PartOfAControl().
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    const bool control =
        qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
        qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QAbstractItemView*>(widget);
    if (control && !PartOfAControl(widget)) controls << widget;
  }
  return controls;
}

// The controls the Tab key visits, in order, from `first` on.
QWidgetList TabChain(QWidget* first) {
  // The focus chain is a ring, so the walk ends when it is back at `first`, which the do-while has
  // examined before that test. The limit of 20 collected widgets is a second way out.
  QWidgetList chain;
  QWidget* widget = first;
  do {
    // Focus policies are bit sets: StrongFocus and WheelFocus include the TabFocus bit and pass,
    // while a widget focused by click alone does not. isAncestorOf() leaves out the window itself
    // and whatever belongs to another window.
    if ((widget->focusPolicy() & Qt::TabFocus) && !PartOfAControl(widget) &&
        first->window()->isAncestorOf(widget)) {
      chain << widget;
    }
    widget = widget->nextInFocusChain();
  } while (widget != first && chain.size() < 20);
  return chain;
}

// Without an interface the marker text comes back, so a comparison with an expected text fails and
// shows the reason. Qt's accessibility cache owns the interface, so it is not deleted here.
QString Text(QWidget* widget, QAccessible::Text what) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  return iface != nullptr ? iface->text(what) : QStringLiteral("<no interface>");
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the test
// of the same name. Each test builds its own windows, so no dialogue or setting carries over from
// one to the next. Where there is a Folder, it is declared before the Program that is given
// pointers into it, and so is destroyed after it.
class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once, before the first test.
  void initTestCase() { SilenceFixedSizeWarnings(); }

  void eachControlIsNamedAndDescribed_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("view") << "RichEdit1" << int(QAccessible::Table) << "Диалог"
                          << "Поле для отображения диалога";
    QTest::newRow("field") << "Edit1" << int(QAccessible::EditableText) << "Фраза"
                           << "Поле для ввода фразы пользователя";
    QTest::newRow("<") << "SpeedButton2" << int(QAccessible::Button) << "Отмена"
                       << "Убрать последнюю строку диалога (или Ctrl+Z)";
    QTest::newRow("E/R") << "SpeedButton3" << int(QAccessible::Button) << "Раскладка"
                         << "Перевести набранное в латинской раскладке в русские буквы";
    QTest::newRow("Сказать") << "SpeedButton1" << int(QAccessible::Button) << "Сказать"
                             << "Кнопка отправки текста (Альтернатива клавиша: <INSERT>)";
    // Both windows have an Edit1, so this key carries the form's name. The keys have to match
    // those of the hash in the test itself.
    QTest::newRow("path") << "Form2.Edit1" << int(QAccessible::EditableText) << "Путь файла"
                          << "Файл, в который записывается ответ в режиме Cpu\\Cpu";
    QTest::newRow("interval") << "SpinEdit1" << int(QAccessible::SpinBox) << "Интервал"
                              << "Пауза между репликами режима Cpu\\Cpu, в миллисекундах";
    QTest::newRow("Хорошо") << "Button1" << int(QAccessible::Button) << "Хорошо"
                            << "Закончить правку; ничто не отменяется";
    QTest::newRow("Отмена") << "Button2" << int(QAccessible::Button) << "Отмена"
                            << "Закончить правку; ничто не отменяется";
  }
  // Runs once per row of the table, each time with a new Program.
  void eachControlIsNamedAndDescribed() {
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    Folder folder;
    Program program(&folder.disk, &folder.clock, &folder.errors);
    TForm1& f1 = program.form1;
    TForm2& f2 = program.form2;
    QHash<QString, QWidget*> controls;
    controls[QStringLiteral("RichEdit1")] = f1.RichEdit1;
    controls[QStringLiteral("Edit1")] = f1.Edit1;
    controls[QStringLiteral("SpeedButton2")] = f1.SpeedButton2;
    controls[QStringLiteral("SpeedButton3")] = f1.SpeedButton3;
    controls[QStringLiteral("SpeedButton1")] = f1.SpeedButton1;
    controls[QStringLiteral("Form2.Edit1")] = f2.Edit1;
    controls[QStringLiteral("SpinEdit1")] = f2.SpinEdit1;
    controls[QStringLiteral("Button1")] = f2.Button1;
    controls[QStringLiteral("Button2")] = f2.Button2;
    // value() gives null for a key the hash lacks, so a row whose control was not entered above
    // fails at the next check instead of being passed over.
    QWidget* widget = controls.value(control);
    QVERIFY(widget != nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface != nullptr);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Description), description);
  }

  // Whatever control is added later, it is not left nameless.
  void noControlIsLeftNameless() {
    Folder folder;
    Program program(&folder.disk, &folder.clock, &folder.errors);
    for (QWidget* window :
         {static_cast<QWidget*>(&program.form1), static_cast<QWidget*>(&program.form2)}) {
      const QWidgetList controls = Controls(window);
      // An empty list would pass the loop below without checking anything. Four is what the
      // smaller window has: a path field, a spin field and two buttons.
      QVERIFY(controls.size() >= 4);
      for (QWidget* widget : controls) {
        // A nameless control can only be reported by its class. By the next check the name is
        // known not to be empty, so it serves as the message there.
        QVERIFY2(!Text(widget, QAccessible::Name).isEmpty(), widget->metaObject()->className());
        QVERIFY2(!Text(widget, QAccessible::Description).isEmpty(),
                 qPrintable(Text(widget, QAccessible::Name)));
      }
    }
    // The status bar's panels read out their texts.
    QCOMPARE(Text(program.form1.StatusBar1, QAccessible::Name), QStringLiteral("Индикатор"));
    QVERIFY(!Text(program.form1.StatusBar1, QAccessible::Description).isEmpty());
  }

  void theViewGivesOutItsLines() {
    Folder folder;
    Program program(&folder.disk, &folder.clock, &folder.errors);
    TForm1& form = program.form1;
    form.Timer3Timer();
    // The phrase is shown capitalised and with a full stop: "привет" becomes the line "Привет.".
    // With the reply and the line for the dialogue mode that makes the three rows expected below.
    form.Edit1->setText(QStringLiteral("привет"));
    form.SpeedButton1Click();
    form.Cpu31Click();

    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(form.RichEdit1);
    QVERIFY(view != nullptr);
    QAccessibleTableInterface* table = view->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->columnCount(), 1);
    // The lines and nothing else: no row numbers read before them.
    QCOMPARE(view->childCount(), 3);
    const QStringList expected = {QStringLiteral("Привет."), QStringLiteral("Здравствуйте!"),
                                  QStringLiteral("Сервис:   // Режим диалога Cpu\\Cpu.")};
    for (int row = 0; row < 3; ++row) {
      QAccessibleInterface* cell = table->cellAt(row, 0);
      QVERIFY(cell != nullptr);
      QCOMPARE(cell->text(QAccessible::Name), expected[row]);
      // With a single column the child index equals the row number, and both ways to a cell have
      // to give the very same interface object.
      QCOMPARE(view->child(row), cell);
      QCOMPARE(view->indexOfChild(cell), row);
    }
    // Every line ends in a newline, the last one too. join() puts newlines only between the lines,
    // hence the one added after it.
    QCOMPARE(view->textInterface()->text(0, view->textInterface()->characterCount()),
             expected.join(u'\n') + u'\n');
    // An undo takes the line away for the screen reader too.
    form.SpeedButton2Click();
    // The table interface fetched before the undo is asked again: it has to follow the view, not
    // keep the rows it had when it was fetched.
    QCOMPARE(table->rowCount(), 2);
  }

  // Each line reaches the screen reader as it is appended, as text inserted
  // at the end of the view's text, in the order the lines come: the user's
  // phrase, the reply, an idle remark, the mode lines. An undo takes the last
  // line out again.
  void eachNewLineIsAnnouncedInItsOrder() {
    Folder folder;
    Program program(&folder.disk, &folder.clock, &folder.errors);
    TForm1& form = program.form1;
    form.Timer3Timer();
    // Each call of the waiter moves the fake clock on by 1, so that a wait inside the conversation
    // comes to an end without real time passing.
    form.conversation().set_clock_waiter([&] { folder.clock.Advance(1); });
    struct Heard {
      QAccessible::Event type;
      int position;
      QString text;
    };
    std::vector<Heard> heard;
    // The listener holds `heard` and `form` by reference, so it has to be taken off before they go
    // out of scope. A QVERIFY that fails in here marks the test as failed but returns from the
    // lambda alone. Events other than insertions and removals are not recorded.
    SetViewAccessibilityListenerForTesting([&](QAccessibleEvent* event) {
      QVERIFY(event->object() == form.RichEdit1);
      if (event->type() == QAccessible::TextInserted) {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        heard.push_back({event->type(), inserted->changePosition(), inserted->textInserted()});
      } else if (event->type() == QAccessible::TextRemoved) {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        heard.push_back({event->type(), removed->changePosition(), removed->textRemoved()});
      }
    });

    form.Edit1->setText(QStringLiteral("привет"));
    form.SpeedButton1Click();
    // Ticks the timer by hand until the idle remark stands as the third line, after the phrase and
    // the reply. If it has not come within 90 ticks the loop gives up, and the comparisons below
    // fail.
    for (int tick = 0; tick < 90 && form.conversation().view().Count() < 3; ++tick) {
      form.Timer2Timer();
    }
    form.Cpu31Click();
    form.CpuUser1Click();
    form.SpeedButton2Click();
    // No check that could leave the function early stands between setting the listener and this
    // line, so it is removed on every run.
    SetViewAccessibilityListenerForTesting(nullptr);

    const QStringList lines = {QStringLiteral("Привет."),
                               QStringLiteral("Здравствуйте!"),
                               QStringLiteral("Вы здесь?"),
                               QStringLiteral("Сервис:   // Режим диалога Cpu\\Cpu."),
                               QStringLiteral("Сервис:   // Режим диалога Cpu\\User."),
                               QString()};
    // Six insertions and one removal make seven events. The size is checked first because the loop
    // below indexes `heard` by line. The sixth line is empty, so its whole text is a newline.
    QCOMPARE(heard.size(), size_t(lines.size() + 1));
    // `end` is the length of the text so far, and so the place where the next line has to go in.
    // "Привет." and its newline take 8 characters, so the reply is inserted at 8; the reply takes
    // 14, so the idle remark is inserted at 22.
    int end = 0;
    for (int i = 0; i < lines.size(); ++i) {
      QCOMPARE(heard[i].type, QAccessible::TextInserted);
      QCOMPARE(heard[i].text, lines[i] + u'\n');
      QCOMPARE(heard[i].position, end);
      end += heard[i].text.size();
    }
    QCOMPARE(heard.back().type, QAccessible::TextRemoved);
    QCOMPARE(heard.back().text, QStringLiteral("\n"));
    // The undo takes out the empty last line, which is one newline long and so began one character
    // before the end.
    QCOMPARE(heard.back().position, end - 1);
    // What was announced is what the view's text holds.
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(form.RichEdit1)->textInterface();
    QCOMPARE(text->characterCount(), end - 1);
    // The end position is exclusive: from 8 up to 22 gives the reply with its newline, which shows
    // that the announced positions still fit the text after the undo.
    QCOMPARE(text->text(heard[1].position, heard[2].position), lines[1] + u'\n');
  }

  void theIntervalIsReadAsAValueInItsRange() {
    // The form is enough by itself here; no Program or disk is needed.
    TForm2 form;
    QAccessibleValueInterface* value =
        QAccessible::queryAccessibleInterface(form.SpinEdit1)->valueInterface();
    QVERIFY(value != nullptr);
    QCOMPARE(value->currentValue().toInt(), 1000);
    QCOMPARE(value->minimumValue().toInt(), 1);
    QCOMPARE(value->maximumValue().toInt(), 60000);
    // Setting the value through the accessibility interface has to reach the form's own field, not
    // just the value the interface reports.
    value->setCurrentValue(250);
    QCOMPARE(form.IntervalField(), 250);
  }

  void tabGoesAsTheEyeDoes() {
    Folder folder;
    Program program(&folder.disk, &folder.clock, &folder.errors);
    TForm1& f1 = program.form1;
    TForm2& f2 = program.form2;
    // The lists hold widget pointers and are compared in order. The chain is a ring, so each walk
    // has to start at the first widget expected; from another one the same order would come out
    // rotated.
    const QWidgetList main_window = {f1.RichEdit1, f1.Edit1, f1.SpeedButton2, f1.SpeedButton3,
                                     f1.SpeedButton1};
    QCOMPARE(TabChain(f1.RichEdit1), main_window);
    const QWidgetList editor = {f2.Edit1, f2.SpinEdit1, f2.Button1, f2.Button2};
    QCOMPARE(TabChain(f2.Edit1), editor);
  }
};

}  // namespace besedka

// Supplies main() with the application object the widgets need. The .moc file is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(besedka::AccessibilityTest)
#include "accessibility_test.moc"
