// Form1's controls, menu and timers as the designer placed them.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include "conversation/input_rule.h"
#include "window/colour_dialog.h"
#include "window/dialogue_view_model.h"
#include "window/dialogue_view_widget.h"
#include "window/input_validator.h"
#include "window/main_window.h"
#include "window/status_bar.h"

namespace besedka {

namespace {

// "MS Sans Serif" and "MS Serif" are rarely installed on Linux; DejaVu Sans
// holds Cyrillic and stands in for both. 8 points are 11 pixels.
QFont DesignFont(const QString& family, bool bold = false) {
  QFont font;
  font.setFamilies({family, QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  font.setBold(bold);
  return font;
}

QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }

void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, colour);
  widget->setPalette(p);
  widget->setAutoFillBackground(true);
}

// A flat button (SpeedButton) with its caption colour; the disabled look
// keeps the style's grey.
QToolButton* FlatButton(QWidget* parent, const QString& caption, const QString& hint,
                        const QColor& caption_colour) {
  auto* button = new QToolButton(parent);
  button->setText(caption);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setEnabled(false);
  QPalette p = button->palette();
  p.setColor(QPalette::Active, QPalette::ButtonText, caption_colour);
  p.setColor(QPalette::Inactive, QPalette::ButtonText, caption_colour);
  button->setPalette(p);
  return button;
}

// A tab control without tabs: a raised frame.
QFrame* FramedPanel(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  SetBackground(frame, ButtonFace());
  return frame;
}

// What a screen reader says of a control: its name, then what it is for.
void Describe(QWidget* widget, const QString& name, const QString& description) {
  widget->setAccessibleName(name);
  widget->setAccessibleDescription(description);
}

QAction* Separator(QObject* parent) {
  auto* action = new QAction(parent);
  action->setSeparator(true);
  return action;
}

}  // namespace

void TForm1::CreateControls() {
  // The design's colours, as the settings menu's rules give them at start.
  const auto design = [this](ColourTarget target) {
    return PaintColour(appearance_.paint(target), QApplication::palette());
  };
  auto* client = new QWidget(this);
  client->setFixedSize(kClientWidth, kClientHeight);
  client->setFont(DesignFont(QStringLiteral("MS Sans Serif")));
  client->setCursor(Qt::ForbiddenCursor);
  SetBackground(client, design(ColourTarget::kMainBackground));
  setCentralWidget(client);

  TabControl1 = FramedPanel(client);
  TabControl1->setCursor(Qt::ArrowCursor);
  model_ = new DialogueViewModel(&conversation_.view(), this);
  RichEdit1 = new DialogueViewWidget(model_, TabControl1);
  RichEdit1->SetBackground(design(ColourTarget::kViewBackground));
  RichEdit1->viewport()->setCursor(Qt::ForbiddenCursor);
  RichEdit1->setToolTip(QStringLiteral("Поле для отображения диалога"));

  TabControl2 = FramedPanel(client);
  TabControl2->setCursor(Qt::ForbiddenCursor);
  Edit1 = new QLineEdit(TabControl2);
  Edit1->setMaxLength(static_cast<int>(kMaxPhraseLength));
  Edit1->setValidator(new Cp1251Validator(Edit1));
  Edit1->setFont(DesignFont(QStringLiteral("MS Serif"), /*bold=*/true));
  Edit1->setCursor(Qt::IBeamCursor);
  Edit1->setToolTip(QStringLiteral("Поле для ввода фразы пользователя"));
  {
    QPalette p = Edit1->palette();
    p.setColor(QPalette::Base, design(ColourTarget::kInputBackground));
    p.setColor(QPalette::Text, design(ColourTarget::kInputText));
    Edit1->setPalette(p);
  }
  SpeedButton2 = FlatButton(TabControl2, QStringLiteral("<"), QStringLiteral("Отмена"),
                            design(ColourTarget::kUndoCaption));
  SpeedButton3 = FlatButton(TabControl2, QStringLiteral("E/R"), QStringLiteral("Раскладка"),
                            design(ColourTarget::kConvertCaption));
  SpeedButton1 =
      FlatButton(TabControl2, QStringLiteral("Сказать"),
                 QStringLiteral("Кнопка отправки текста (Альтернатива клавиша: <INSERT>)"),
                 design(ColourTarget::kSendCaption));
  PlaceControls(StartGeometries());
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });

  StatusBar1 = new StatusBar(client);
  StatusBar1->setGeometry(0, 342, 587, 19);
  // DejaVu Sans is wider than "MS Sans Serif": a pixel smaller and a little
  // narrower, "Идёт загрузка подождите..." fits its 150 pixels whole.
  QFont status_font = DesignFont(QStringLiteral("MS Sans Serif"));
  status_font.setPixelSize(10);
  status_font.setStretch(95);
  StatusBar1->setFont(status_font);
  StatusBar1->setCursor(Qt::WhatsThisCursor);
  StatusBar1->setToolTip(QStringLiteral("Индикатор"));
  StatusBar1->SetPanelText(2, QStringLiteral("Режим Cpu\\User"));

  // Named by caption where the caption can be spoken, else by hint; the hint
  // says what each is for. "<" and "E/R" mean nothing read aloud.
  Describe(TabControl1, QStringLiteral("Диалог"), QStringLiteral("Панель поля диалога"));
  Describe(RichEdit1, QStringLiteral("Диалог"), RichEdit1->toolTip());
  Describe(TabControl2, QStringLiteral("Ввод"), QStringLiteral("Панель поля ввода и кнопок"));
  Describe(Edit1, QStringLiteral("Фраза"), Edit1->toolTip());
  Describe(SpeedButton2, SpeedButton2->toolTip(),
           QStringLiteral("Убрать последнюю строку диалога (или Ctrl+Z)"));
  Describe(SpeedButton3, SpeedButton3->toolTip(),
           QStringLiteral("Перевести набранное в латинской раскладке в русские буквы"));
  Describe(SpeedButton1, SpeedButton1->text(), SpeedButton1->toolTip());
  Describe(StatusBar1, StatusBar1->toolTip(),
           QStringLiteral("Ход загрузки, число выученных фраз и режим диалога"));
  // Tab goes as the eye does: the view, then the field and the buttons
  // left to right.
  setTabOrder(RichEdit1, Edit1);
  setTabOrder(Edit1, SpeedButton2);
  setTabOrder(SpeedButton2, SpeedButton3);
  setTabOrder(SpeedButton3, SpeedButton1);
}

void TForm1::WindowKey(const QKeySequence& key, QAction* item, QAction* top_menu,
                       void (TForm1::*handler)()) {
  // A window shortcut of its own rather than the separator's: menus would
  // print the key on the separator line. It runs only while its item and
  // the item's top menu are enabled.
  auto* shortcut = new QShortcut(key, this);
  shortcut->setContext(Qt::WindowShortcut);
  connect(shortcut, &QShortcut::activated, this, [this, item, top_menu, handler] {
    if (item->isEnabled() && top_menu->isEnabled()) (this->*handler)();
  });
}

void TForm1::CreateMenu() {
  QMenuBar* bar = menuBar();
  // Runs `handler` when `item` is chosen. A check item keeps the check mark
  // its handler sets: Qt's own toggle on a click is undone first.
  auto on_click = [this](QAction* item, void (TForm1::*handler)()) {
    connect(item, &QAction::triggered, this, [this, item, handler] {
      if (item->isCheckable()) item->setChecked(!item->isChecked());
      (this->*handler)();
    });
  };
  auto item = [&](QMenu* menu, const QString& caption, void (TForm1::*handler)()) {
    QAction* action = menu->addAction(caption);
    if (handler) on_click(action, handler);
    return action;
  };

  QMenu* system = bar->addMenu(QStringLiteral("Система"));
  N1 = system->menuAction();
  N2 = item(system, QStringLiteral("Новый диалог"), &TForm1::N2Click);
  N3 = Separator(this);
  system->addAction(N3);
  WindowKey(QKeySequence(Qt::Key_Insert), N3, N1, &TForm1::N3Click);
  N4 = item(system, QStringLiteral("Выход"), &TForm1::N4Click);

  QMenu* settings = bar->addMenu(QStringLiteral("Настройки"));
  N5 = settings->menuAction();
  N6 = item(settings, QStringLiteral("Цвет основного фона "), &TForm1::N6Click);
  N21 = item(settings, QStringLiteral("Цвет фона поля вывода реплик"), &TForm1::N21Click);
  N9 = item(settings, QStringLiteral("Цвет кнопок на понели"), &TForm1::N9Click);
  N16 = item(settings, QStringLiteral("Цвет фона поля ввода реплик"), &TForm1::N16Click);
  N17 = item(settings, QStringLiteral("Цвет вводимых реплик"), &TForm1::N17Click);
  N15 = Separator(this);
  settings->addAction(N15);
  WindowKey(QKeySequence(Qt::CTRL | Qt::Key_Z), N15, N5, &TForm1::N15Click);
  QMenu* font_colour = settings->addMenu(QStringLiteral("Цвет шрифта"));
  N7 = font_colour->menuAction();
  User1 = item(font_colour, QStringLiteral("User"), &TForm1::User1Click);
  Cpu1 = item(font_colour, QStringLiteral("Cpu"), &TForm1::Cpu1Click);
  N36 = settings->addSeparator();
  QMenu* mode = settings->addMenu(QStringLiteral("Режим"));
  N37 = mode->menuAction();
  CpuUser1 = item(mode, QStringLiteral("Cpu\\User"), &TForm1::CpuUser1Click);
  Cpu31 = item(mode, QStringLiteral("Cpu\\Cpu"), &TForm1::Cpu31Click);
  CpuUser1->setCheckable(true);
  CpuUser1->setChecked(true);
  Cpu31->setCheckable(true);
  N38 = item(settings, QStringLiteral("Редактор"), &TForm1::N38Click);
  N39 = settings->addSeparator();
  N40 = item(settings, QStringLiteral("Full Screen"), &TForm1::N40Click);
  N40->setCheckable(true);
}

void TForm1::CreateTimers() {
  auto timer = [this](int interval, bool enabled, void (TForm1::*handler)()) {
    auto* t = new QTimer(this);
    t->setInterval(interval);
    connect(t, &QTimer::timeout, this, handler);
    if (enabled) t->start();
    return t;
  };
  // The poller follows its inputs through their change signals (PokePoller);
  // its own tick is only a backstop, so an idle window costs next to nothing.
  Timer1 = timer(kPollerBackstopMs, true, &TForm1::Timer1Timer);
  Timer2 = timer(1000, true, &TForm1::Timer2Timer);
  Timer3 = timer(1, true, &TForm1::Timer3Timer);
  Timer4 = timer(kFarewellStepMs, false, &TForm1::Timer4Timer);
  Timer6 = timer(3000, false, &TForm1::Timer6Timer);
  Timer7 = timer(1, true, &TForm1::Timer7Timer);
}

}  // namespace besedka
