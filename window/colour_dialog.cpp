/*
 * Resolves a Paint to a QColor and runs Qt's colour dialog against a caller's ColourDialogState.
 * QColorDialog holds its custom colours in slots shared by the whole process, so a run borrows
 * them: save, fill, execute, read back on acceptance, restore. Settings paths are redirected
 * before the first dialog here is built.
 */
#include "window/colour_dialog.h"

#include <QColorDialog>
#include <QPalette>
#include <QSettings>

namespace besedka {
namespace {

// QColorDialog writes its custom colours to the user's QtProject.conf when a
// dialog is destroyed. A path below a device file cannot be created, so the
// write fails quietly and nothing lands on disk.
void KeepQtFromWritingSettings() {
  static const bool done = [] {
    const QString nowhere = QStringLiteral("/dev/null/besedka-keeps-no-settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
    return true;
  }();
  (void)done;
}

constexpr int kCustomCount = 16;
static_assert(kCustomCount == std::tuple_size_v<decltype(ColourDialogState::custom)>);

// The top byte is QRgb's alpha, so 0x336699 becomes the opaque 0xFF336699; RgbOf() masks it off
// again.
QColor QColorOf(Rgb rgb) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb)); }

Rgb RgbOf(const QColor& colour) { return static_cast<Rgb>(colour.rgb() & 0xFFFFFFu); }

}  // namespace

QColor PaintColour(const Paint& paint, const QPalette& palette) {
  switch (paint.system) {
    case Paint::System::kButtonFace:
      return palette.color(QPalette::Button);
    case Paint::System::kWindowText:
      return palette.color(QPalette::WindowText);
    case Paint::System::kNone:
      break;
  }
  // Reached for kNone, where the colour is the paint's own rgb.
  return QColorOf(paint.rgb);
}

bool RunColourDialog(QWidget* parent, ColourDialogState* state) {
  KeepQtFromWritingSettings();
  QColor shared[kCustomCount];
  for (int i = 0; i < kCustomCount; ++i) {
    shared[i] = QColorDialog::customColor(i);
    QColorDialog::setCustomColor(i, QColorOf(state->custom[static_cast<size_t>(i)]));
  }

  bool confirmed = false;
  {
    // The enclosing block destroys the dialog before the shared slots get their old colours back.
    QColorDialog dialog(QColorOf(state->current), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    confirmed = dialog.exec() == QDialog::Accepted;
    if (confirmed) {
      state->current = RgbOf(dialog.selectedColor());
      for (int i = 0; i < kCustomCount; ++i) {
        state->custom[static_cast<size_t>(i)] = RgbOf(QColorDialog::customColor(i));
      }
    }
  }

  for (int i = 0; i < kCustomCount; ++i) QColorDialog::setCustomColor(i, shared[i]);
  return confirmed;
}

}  // namespace besedka
