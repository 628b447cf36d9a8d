// The program as main() puts it together, run through its own event loop
// offscreen: every way to quit ends the loop and takes the editor dialog
// along, whatever state the dialog is in, and only "Выход" and the farewell
// write the conversation log. And what main() sets on the application: Qt's
// own texts in Russian, the icon, the desktop file name.
#include "window/program.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>

#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/recording_error_sink.h"
#include "testing/text.h"
#include "window/application.h"
#include "window/test_data_folder.h"

namespace besedka {
namespace {

constexpr char kLog[] = "Base\\Log.Tavrin";

// What the event loop returns when the program did not end by itself: the
// watchdog ends it so that a failing run reports instead of hanging.
constexpr int kStillRunning = 99;
constexpr int kWatchdogMs = 20000;

using Folder = CertainAnswersFolder;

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
    SilenceFixedSizeWarnings();
    SetUpApplication(qApp);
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

  void qtsColourDialogSpeaksRussian() {
    if (!QFile::exists(QtTranslationFile())) {
      QSKIP("Qt's Russian texts are not installed (Debian: qt6-translations-l10n)");
    }
    Folder folder;
    Program program(&folder.disk, &folder.clock, &folder.errors);
    program.Show();
    QString title;
    QStringList buttons, labels;
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      title = dialog->windowTitle();
      for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        buttons << button->text();
      }
      for (const QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text();
      dialog->reject();
    });
    look.start(10);
    program.form1.N6Click();

    QCOMPARE(title, QStringLiteral("Выбор цвета"));
    QVERIFY2(buttons.contains(QStringLiteral("Отмена")), qPrintable(buttons.join(u'|')));
    QVERIFY2(buttons.contains(QStringLiteral("&Добавить к пользовательским цветам")),
             qPrintable(buttons.join(u'|')));
    QVERIFY2(labels.contains(QStringLiteral("&Основные цвета")), qPrintable(labels.join(u'|')));
  }

  void theFieldsContextMenusSpeakRussian_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("the phrase field") << QStringLiteral("form1");
    QTest::newRow("the editor's path field") << QStringLiteral("form2");
  }
  void theFieldsContextMenusSpeakRussian() {
    QFETCH(QString, field);
    if (!QFile::exists(QtTranslationFile())) {
      QSKIP("Qt's Russian texts are not installed (Debian: qt6-translations-l10n)");
    }
    Folder folder;
    Program program(&folder.disk, &folder.clock, &folder.errors);
    QLineEdit* edit = field == QStringLiteral("form1") ? program.form1.Edit1 : program.form2.Edit1;
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    QStringList items;
    for (const QAction* action : menu->actions()) {
      if (!action->isSeparator()) items << action->text().section(u'\t', 0, 0);
    }
    QCOMPARE(items.first(), QStringLiteral("&Отменить действие"));
    QVERIFY2(items.contains(QStringLiteral("В&ставить")), qPrintable(items.join(u'|')));
    QVERIFY2(items.contains(QStringLiteral("Выделить всё")), qPrintable(items.join(u'|')));
  }

  void theApplicationIsNamedForItsDesktopEntry() {
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.besedka.Besedka"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Беседка"));
    Folder folder;
    Program program(&folder.disk, &folder.clock, &folder.errors);
    for (const QWidget* window :
         {static_cast<QWidget*>(&program.form1), static_cast<QWidget*>(&program.form2)}) {
      QVERIFY(!window->windowIcon().isNull());
      QCOMPARE(window->windowIcon().cacheKey(), QGuiApplication::windowIcon().cacheKey());
    }
  }

  // The icon theme's icon where one is installed, else the built-in copy,
  // which is there at every size a window manager asks for.
  void theIconComesFromTheThemeElseFromTheProgram_data() {
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed in the theme") << true;
    QTest::newRow("not installed") << false;
  }
  void theIconComesFromTheThemeElseFromTheProgram() {
    QFETCH(bool, installed);
    QTemporaryDir icons;
    QVERIFY(QDir(icons.path()).mkpath(QStringLiteral("hicolor/32x32/apps")));
    QFile index(icons.filePath(QStringLiteral("hicolor/index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n"
        "[32x32/apps]\nSize=32\nType=Fixed\n");
    index.close();
    if (installed) {
      QPixmap red(32, 32);
      red.fill(Qt::red);
      QVERIFY(red.save(
          icons.filePath(QStringLiteral("hicolor/32x32/apps/io.github.besedka.Besedka.png"))));
    }
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    QIcon::setThemeSearchPaths({icons.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    // A theme icon is looked up again when the theme changes: read it now.
    const QIcon icon = ProgramIcon();
    const bool found = !icon.isNull();
    const QColor middle = icon.pixmap(32, 32).toImage().pixelColor(16, 16);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);

    QVERIFY(found);
    if (installed) {
      QCOMPARE(middle, QColor(Qt::red));
      return;
    }
    QVERIFY(middle != QColor(Qt::red));
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
      QCOMPARE(icon.pixmap(size, size).size(), QSize(size, size));
      QVERIFY(QFile::exists(QStringLiteral(":/besedka/icons/besedka-%1.png").arg(size)));
    }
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
