// Form1's "Настройки" menu: the colour commands and the layout switch. What
// each command changes, and where the controls stand, is decided in
// appearance/appearance.h; this file runs the dialogs and paints and places
// the controls.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolButton>

#include "window/colour_dialog.h"
#include "window/dialogue_view_widget.h"
#include "window/main_window.h"
#include "window/status_bar.h"

namespace besedka {
namespace {

void SetPaletteColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette p = widget->palette();
  p.setColor(role, colour);
  widget->setPalette(p);
}

// A flat button's caption; the disabled look keeps the style's grey.
void SetCaptionColour(QToolButton* button, const QColor& colour) {
  QPalette p = button->palette();
  p.setColor(QPalette::Active, QPalette::ButtonText, colour);
  p.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
  button->setPalette(p);
}

void SetGeometry(QWidget* widget, const Geometry& g) {
  widget->setGeometry(g.left, g.top, g.width, g.height);
}

// Keeps the status bar along the bottom edge of the client area, across its
// whole width, however the window manager sizes a maximised window.
class StatusBarDock : public QObject {
 public:
  StatusBarDock(QWidget* client, QWidget* bar) : QObject(client), client_(client), bar_(bar) {
    setObjectName(QStringLiteral("StatusBarDock"));
    client->installEventFilter(this);
    Place();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == client_ && event->type() == QEvent::Resize) Place();
    return false;
  }

 private:
  void Place() {
    const int height = bar_->height();
    bar_->setGeometry(0, client_->height() - height, client_->width(), height);
  }

  QWidget* client_;
  QWidget* bar_;
};

}  // namespace

void TForm1::RunColourCommand(ColourCommand command) {
  appearance_.Run(
      command, [this](ColourDialogState* state) { return RunColourDialog(this, state); },
      [this](ColourTarget target) { Repaint(target); });
}

void TForm1::Repaint(ColourTarget target) {
  const QColor colour = PaintColour(appearance_.paint(target), QApplication::palette());
  switch (target) {
    case ColourTarget::kMainBackground:
      // The status bar shows the form's background through it, yet it has a
      // colour of its own: keep the one it has.
      if (!StatusBar1->autoFillBackground()) {
        SetPaletteColour(StatusBar1, QPalette::Window,
                         StatusBar1->palette().color(QPalette::Window));
        StatusBar1->setAutoFillBackground(true);
      }
      SetPaletteColour(centralWidget(), QPalette::Window, colour);
      break;
    case ColourTarget::kViewBackground:
      RichEdit1->SetBackground(colour);
      break;
    case ColourTarget::kSendCaption:
      SetCaptionColour(SpeedButton1, colour);
      break;
    case ColourTarget::kUndoCaption:
      SetCaptionColour(SpeedButton2, colour);
      break;
    case ColourTarget::kConvertCaption:
      SetCaptionColour(SpeedButton3, colour);
      break;
    case ColourTarget::kInputBackground:
      SetPaletteColour(Edit1, QPalette::Base, colour);
      break;
    case ColourTarget::kInputText:
      SetPaletteColour(Edit1, QPalette::Text, colour);
      break;
    case ColourTarget::kUserPhrases:
    case ColourTarget::kCpuPhrases:
      break;  // lines already shown keep theirs; later ones take the new colour
  }
}

void TForm1::SwitchScreenLayout() {
  const LayoutSwitch to = SwitchLayout(N40->isChecked());
  N40->setChecked(to.checked);
  N40->setText(QString::fromLatin1(to.caption.data(), static_cast<qsizetype>(to.caption.size())));

  QWidget* client = centralWidget();
  if (client->findChild<StatusBarDock*>(QStringLiteral("StatusBarDock"),
                                        Qt::FindDirectChildrenOnly) == nullptr) {
    new StatusBarDock(client, StatusBar1);
  }
  if (to.maximised) {
    // The tool window has a fixed size; a maximised one takes the screen's.
    normal_ = {geometry(), minimumSize(), maximumSize(), client->minimumSize(),
               client->maximumSize()};
    client->setMinimumSize(0, 0);
    client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    showMaximized();
  } else {
    showNormal();
    client->setMinimumSize(normal_.client_min);
    client->setMaximumSize(normal_.client_max);
    setMinimumSize(normal_.min);
    setMaximumSize(normal_.max);
    // Window managers do not all bring a restored window back to its place.
    setGeometry(normal_.geometry);
  }

  PlaceControls(to.geometries);
}

void TForm1::PlaceControls(const ControlGeometries& g) {
  SetGeometry(TabControl1, g.dialogue_panel);
  SetGeometry(RichEdit1, g.dialogue_view);
  SetGeometry(TabControl2, g.input_panel);
  SetGeometry(SpeedButton1, g.send_button);
  SetGeometry(SpeedButton3, g.convert_button);
  SetGeometry(SpeedButton2, g.undo_button);
  SetGeometry(Edit1, g.input_field);
}

}  // namespace besedka
