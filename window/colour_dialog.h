// The Qt side of the colour dialogs: one run of a QColorDialog for one of our
// three dialogs, with that dialog's own colour and custom colours.
#ifndef BESEDKA_WINDOW_COLOUR_DIALOG_H_
#define BESEDKA_WINDOW_COLOUR_DIALOG_H_

#include <QColor>

#include "appearance/appearance.h"

class QPalette;
class QWidget;

namespace besedka {

// The colour `paint` stands for; the system colours come from `palette`.
QColor PaintColour(const Paint& paint, const QPalette& palette);

// Shows a modal, non-native colour dialog over `parent`, opening with
// state->current and state->custom. Returns true when the user confirmed; then
// *state holds the chosen colour and the dialog's custom colours. On cancel
// *state is left as it was.
//
// Qt keeps the custom colours in one shared place and would write them to
// its own settings file; they are put back as they were after each run, and
// Qt's settings are pointed at a place that cannot be written, since this
// program keeps no settings.
bool RunColourDialog(QWidget* parent, ColourDialogState* state);

}  // namespace besedka

#endif  // BESEDKA_WINDOW_COLOUR_DIALOG_H_
