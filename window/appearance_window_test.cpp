// E/R, the colour commands and the layout switch, driven through the main
// window's buttons and menu items. The modal colour dialogs are answered from
// the event loop, as a user would answer them.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <deque>
#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/cp1251.h"
#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/text.h"
#include "window/dialogue_view_widget.h"
#include "window/main_window.h"
#include "window/qt_text.h"
#include "window/status_bar.h"
#include "window/test_data_folder.h"

namespace besedka {
namespace {

using Folder = CertainAnswersFolder;

// Plays the user at the colour dialogs: each dialog that opens gets the next
// answer, which may look at it and change it and says whether to confirm.
class DialogUser : public QObject {
 public:
  using Answer = std::function<bool(QColorDialog* dialog)>;

  explicit DialogUser(std::vector<Answer> answers) : answers_(answers.begin(), answers.end()) {
    connect(&timer_, &QTimer::timeout, this, &DialogUser::Look);
    timer_.start(5);
  }

  // Confirms `colour`.
  static Answer Choose(const QColor& colour) {
    return [colour](QColorDialog* d) {
      d->setCurrentColor(colour);
      return true;
    };
  }
  // Moves the selection to `colour`, then cancels.
  static Answer CancelAfter(const QColor& colour) {
    return [colour](QColorDialog* d) {
      d->setCurrentColor(colour);
      return false;
    };
  }

  int answered = 0;
  int unexpected = 0;
  std::vector<QColor> opened_with;
  std::vector<bool> native;

 private:
  void Look() {
    // A dialog that has been answered is hidden at once, so any visible one
    // is a new run.
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    opened_with.push_back(dialog->currentColor());
    native.push_back(!dialog->testOption(QColorDialog::DontUseNativeDialog));
    if (answers_.empty()) {
      ++unexpected;
      dialog->reject();
      return;
    }
    Answer answer = answers_.front();
    answers_.pop_front();
    ++answered;
    if (answer(dialog)) {
      dialog->accept();
    } else {
      dialog->reject();
    }
  }

  std::deque<Answer> answers_;
  QTimer timer_;
};

QColor ButtonCaption(const QToolButton* button) {
  return button->palette().color(QPalette::Active, QPalette::ButtonText);
}

// Every colour the commands can change, read from the widgets.
struct Looks {
  explicit Looks(TForm1& f)
      : form(f.centralWidget()->palette().color(QPalette::Window)),
        view(f.RichEdit1->Background()),
        send(ButtonCaption(f.SpeedButton1)),
        undo(ButtonCaption(f.SpeedButton2)),
        convert(ButtonCaption(f.SpeedButton3)),
        input_base(f.Edit1->palette().color(QPalette::Base)),
        input_text(f.Edit1->palette().color(QPalette::Text)),
        status_bar(f.StatusBar1->palette().color(QPalette::Window)) {}
  bool operator==(const Looks&) const = default;
  QColor form, view, send, undo, convert, input_base, input_text, status_bar;
};

struct WidgetGeometries {
  explicit WidgetGeometries(TForm1& f)
      : tab1(f.TabControl1->geometry()),
        view(f.RichEdit1->geometry()),
        tab2(f.TabControl2->geometry()),
        edit(f.Edit1->geometry()),
        undo(f.SpeedButton2->geometry()),
        convert(f.SpeedButton3->geometry()),
        send(f.SpeedButton1->geometry()),
        status(f.StatusBar1->geometry()) {}
  bool operator==(const WidgetGeometries&) const = default;
  QRect tab1, view, tab2, edit, undo, convert, send, status;
};

const QColor kRed(200, 0, 0);
const QColor kGreen(0, 160, 0);
const QColor kBlue(0, 0, 220);
const QColor kYellow(230, 230, 0);

}  // namespace

class AidsWindowTest : public QObject {
  Q_OBJECT

 public:
  explicit AidsWindowTest(QString config_dir) : config_dir_(std::move(config_dir)) {}

 private:
  std::unique_ptr<TForm1> Started() {
    folder_ = std::make_unique<Folder>();
    auto form = std::make_unique<TForm1>(&folder_->disk, &folder_->clock, &folder_->errors);
    form->Timer3Timer();
    form->Timer1Timer();
    return form;
  }

  std::unique_ptr<Folder> folder_;
  QString config_dir_;

 private slots:
  void convertButtonConvertsTheFieldInPlace() {
    auto form = Started();
    // (No "^" for ":": the field never holds it, as it would break a learned row.)
    form->Edit1->setText(QStringLiteral("Ghbdtn? rfr ltkf& Уже @$#|"));
    form->Edit1->setCursorPosition(3);
    form->Timer1Timer();
    QVERIFY(form->SpeedButton3->isEnabled());
    QSignalSpy changes(form->Edit1, &QLineEdit::textChanged);

    QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
    QCOMPARE(form->Edit1->text(), QStringLiteral("Привет? как дела? Уже \";№/"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(form->Edit1->cursorPosition(), 3);
    // Nothing is sent.
    QCOMPARE(form->conversation().view().Count(), size_t{0});

    // A second click takes what the first made as typed text.
    QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
    QCOMPARE(form->Edit1->text(), QStringLiteral("Привет? как дела? Уже эж№."));
  }

  void colourCommandsRecolourTheirTarget_data() {
    QTest::addColumn<QString>("item");
    QTest::addRow("N6 main background") << QStringLiteral("N6");
    QTest::addRow("N21 view background") << QStringLiteral("N21");
    QTest::addRow("N16 input background") << QStringLiteral("N16");
    QTest::addRow("N17 input text") << QStringLiteral("N17");
  }

  void colourCommandsRecolourTheirTarget() {
    QFETCH(QString, item);
    auto form = Started();
    QAction* action = item == QStringLiteral("N6")    ? form->N6
                      : item == QStringLiteral("N21") ? form->N21
                      : item == QStringLiteral("N16") ? form->N16
                                                      : form->N17;
    const Looks design(*form);

    // Cancelled: nothing changes, though the selection was moved.
    {
      DialogUser user({DialogUser::CancelAfter(kGreen)});
      action->trigger();
      QCOMPARE(user.answered, 1);
      QCOMPARE(user.opened_with.at(0), QColor(Qt::black));
      QVERIFY(!user.native.at(0));
    }
    QVERIFY(Looks(*form) == design);

    // Confirmed: exactly the target takes the colour.
    {
      DialogUser user({DialogUser::Choose(kRed)});
      action->trigger();
      QCOMPARE(user.answered, 1);
      QCOMPARE(user.opened_with.at(0), QColor(Qt::black));
    }
    Looks expected = design;
    if (item == QStringLiteral("N6")) expected.form = kRed;
    if (item == QStringLiteral("N21")) expected.view = kRed;
    if (item == QStringLiteral("N16")) expected.input_base = kRed;
    if (item == QStringLiteral("N17")) expected.input_text = kRed;
    const Looks now(*form);
    QCOMPARE(now.form, expected.form);
    QCOMPARE(now.view, expected.view);
    QCOMPARE(now.input_base, expected.input_base);
    QCOMPARE(now.input_text, expected.input_text);
    QCOMPARE(now.status_bar, expected.status_bar);
    QVERIFY(now == expected);
    // The general colour is also that of the idle remarks.
    QCOMPARE(form->conversation().colours().general, 0xC80000u);

    // The five share ColorDialog1: the next one opens with this colour.
    {
      DialogUser user({DialogUser::CancelAfter(kBlue)});
      form->N9->trigger();
      QCOMPARE(user.opened_with.at(0), kRed);
    }
  }

  void buttonCaptionsAreThreeIndependentRuns() {
    auto form = Started();
    const Looks design(*form);
    {
      DialogUser user({DialogUser::Choose(kYellow)});
      form->N16->trigger();
    }
    bool send_recoloured_first = false;
    DialogUser user({DialogUser::Choose(kRed),
                     [&](QColorDialog* d) {
                       // The first button is already recoloured.
                       send_recoloured_first = ButtonCaption(form->SpeedButton1) == kRed;
                       d->setCurrentColor(kGreen);
                       return false;
                     },
                     DialogUser::Choose(kBlue)});
    form->N9->trigger();
    QCOMPARE(user.answered, 3);
    QCOMPARE(user.unexpected, 0);
    QVERIFY(send_recoloured_first);
    QCOMPARE(user.opened_with.at(0), kYellow);
    QCOMPARE(user.opened_with.at(1), kRed);
    QCOMPARE(user.opened_with.at(2), kRed);  // the cancelled run left no trace
    QCOMPARE(ButtonCaption(form->SpeedButton1), kRed);
    QCOMPARE(ButtonCaption(form->SpeedButton2), design.undo);
    QCOMPARE(ButtonCaption(form->SpeedButton3), kBlue);
    QCOMPARE(form->Edit1->palette().color(QPalette::Base), kYellow);
  }

  void phraseColoursApplyToLaterLinesOnly() {
    auto form = Started();
    auto say = [&](const char* utf8) {
      form->Edit1->setText(QString::fromUtf8(utf8));
      form->SpeedButton1Click();
    };
    say("привет");
    {
      DialogUser user({DialogUser::Choose(kRed)});
      form->User1->trigger();
      QCOMPARE(user.opened_with.at(0), QColor(Qt::black));
    }
    {
      // "Cpu" is a dialog of its own: it does not open with "User"'s colour.
      DialogUser user({DialogUser::Choose(kBlue)});
      form->Cpu1->trigger();
      QCOMPARE(user.opened_with.at(0), QColor(Qt::black));
    }
    {
      DialogUser user({DialogUser::CancelAfter(kGreen)});
      form->User1->trigger();
      QCOMPARE(user.opened_with.at(0), kRed);
    }
    say("как дела");
    const DialogueView& view = form->conversation().view();
    QCOMPARE(view.Count(), size_t{4});
    QCOMPARE(view.Line(0).colour, 0x000000u);
    QCOMPARE(view.Line(1).colour, 0x000000u);
    QCOMPARE(view.Line(2).colour, 0xC80000u);
    QCOMPARE(view.Line(3).colour, 0x0000DCu);
    // The widgets and the general colour are untouched by these two.
    QCOMPARE(form->conversation().colours().general, 0x000000u);
    QCOMPARE(form->RichEdit1->Background(), QColor(192, 192, 192));
  }

  void customColoursStayWithTheirDialog() {
    // Whatever another part of the program left in Qt's shared custom colours.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, QColor(i, i, i));
    auto form = Started();
    {
      DialogUser user({[](QColorDialog* d) {
        // A new dialog's custom colours are white, not what Qt held before.
        for (int i = 0; i < 16; ++i) {
          if (QColorDialog::customColor(i) != QColor(Qt::white)) return false;
        }
        QColorDialog::setCustomColor(0, kGreen);  // the user adds one
        d->setCurrentColor(kGreen);
        return true;
      }});
      form->N6->trigger();
    }
    QCOMPARE(form->centralWidget()->palette().color(QPalette::Window), kGreen);
    bool user_started_white = false;
    {
      // "User" has its own set, white at start.
      DialogUser user({[&](QColorDialog* d) {
        user_started_white = QColorDialog::customColor(0) == QColor(Qt::white);
        QColorDialog::setCustomColor(0, kBlue);
        d->setCurrentColor(kBlue);
        return true;
      }});
      form->User1->trigger();
      QCOMPARE(user.answered, 1);
    }
    QVERIFY(user_started_white);
    QCOMPARE(form->conversation().colours().user, 0x0000DCu);
    {
      DialogUser user({[](QColorDialog*) {
        QColorDialog::setCustomColor(1, kYellow);  // added, then cancelled
        return false;
      }});
      form->N17->trigger();
    }
    QColor general0, general1, user0;
    {
      DialogUser user({[&](QColorDialog*) {
        general0 = QColorDialog::customColor(0);
        general1 = QColorDialog::customColor(1);
        return false;
      }});
      form->N21->trigger();
    }
    {
      DialogUser user({[&](QColorDialog*) {
        user0 = QColorDialog::customColor(0);
        return false;
      }});
      form->User1->trigger();
    }
    QCOMPARE(general0, kGreen);
    QCOMPARE(general1, QColor(Qt::white));
    QCOMPARE(user0, kBlue);
    // Qt's shared set is as it was before any of our dialogs.
    for (int i = 0; i < 16; ++i) QCOMPARE(QColorDialog::customColor(i), QColor(i, i, i));
  }

  void fullScreenAndBackRestoresEverySize() {
    auto form = Started();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QWidget* client = form->centralWidget();
    const WidgetGeometries start(*form);
    const QRect start_window = form->geometry();
    const QSize start_min = form->minimumSize();
    const QSize start_max = form->maximumSize();

    form->N40->trigger();
    QVERIFY(form->N40->isChecked());
    QCOMPARE(form->N40->text(), QStringLiteral("Normal"));
    QCOMPARE(form->TabControl1->geometry(), QRect(0, 0, 799, 507));
    QCOMPARE(form->RichEdit1->geometry(), QRect(3, 5, 793, 499));
    QCOMPARE(form->TabControl2->geometry(), QRect(0, 507, 799, 30));
    QCOMPARE(form->Edit1->geometry(), QRect(3, 5, 635, 19));
    QCOMPARE(form->SpeedButton2->geometry(), QRect(640, 5, 27, 22));
    QCOMPARE(form->SpeedButton3->geometry(), QRect(667, 5, 43, 22));
    QCOMPARE(form->SpeedButton1->geometry(), QRect(710, 5, 86, 22));
    QTRY_VERIFY(form->isMaximized());
    QTRY_VERIFY(form->width() > start_window.width());
    // The status bar stays along the bottom edge, across the whole width.
    QTRY_COMPARE(form->StatusBar1->geometry(),
                 QRect(0, client->height() - 19, client->width(), 19));

    form->N40->trigger();
    QVERIFY(!form->N40->isChecked());
    QCOMPARE(form->N40->text(), QStringLiteral("Full Screen"));
    QTRY_VERIFY(!form->isMaximized());
    QTRY_COMPARE(form->geometry(), start_window);
    QCOMPARE(form->minimumSize(), start_min);
    QCOMPARE(form->maximumSize(), start_max);
    QTRY_VERIFY(WidgetGeometries(*form) == start);
    QCOMPARE(form->StatusBar1->geometry(), start.status);
  }

  // The newest line stays in sight when the layout changes, as after every
  // turn: the view's width changes, and with it the height of every wrapped
  // line.
  void theNewestLineStaysInSightThroughFullScreenAndBack() {
    auto form = Started();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    for (int i = 0; i < 80; ++i) {
      form->conversation().view().Append(
          W("Строка ") + std::to_string(i) + W(", длинная: ") + std::string(120, '\xE0'), 0);
    }
    const QAbstractItemModel* model = form->RichEdit1->model();
    auto newest_in_sight = [&] {
      QCoreApplication::processEvents();
      const QRect newest = form->RichEdit1->visualRect(model->index(model->rowCount() - 1, 0));
      return form->RichEdit1->viewport()->rect().contains(newest);
    };
    QVERIFY(newest_in_sight());

    form->N40->trigger();
    QTRY_VERIFY(form->isMaximized());
    QCOMPARE(form->RichEdit1->size(), QSize(793, 499));
    QVERIFY(newest_in_sight());

    form->N40->trigger();
    QTRY_VERIFY(!form->isMaximized());
    QCOMPARE(form->RichEdit1->size(), QSize(581, 305));
    QVERIFY(newest_in_sight());
  }

  void nothingIsWrittenToAnySettingsFile() {
    // Every test above ran colour dialogs with custom colours.
    const QStringList left =
        QDir(config_dir_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
  }
};

}  // namespace besedka

int main(int argc, char** argv) {
  // Qt would write its settings under the user's configuration folder; give it
  // an empty one to be caught in.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QApplication app(argc, argv);
  besedka::AidsWindowTest test(config.path());
  return QTest::qExec(&test, argc, argv);
}

#include "appearance_window_test.moc"
