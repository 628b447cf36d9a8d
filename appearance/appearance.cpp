/*
 * Keeps the rules of the colour commands and of the two window layouts as tables and switches,
 * apart from any widget. A colour command is expanded into dialog runs, and Run takes each through
 * the picker, writing a confirmed colour to the shared Colours and to the target's paint. The
 * layout half computes positions from fixed numbers and holds no state between calls.
 */
#include "appearance/appearance.h"

namespace besedka {
namespace {

constexpr Rgb kSilver = 0xC0C0C0;  // red, green and blue 192

}  // namespace

// The order of the runs matters: all three caption runs use the general dialog, so each opens with
// the colour confirmed in the one before.
std::vector<ColourRun> RunsOf(ColourCommand command) {
  using D = ColourDialog;
  using T = ColourTarget;
  switch (command) {
    case ColourCommand::kMainBackground:
      return {{D::kGeneral, T::kMainBackground}};
    case ColourCommand::kViewBackground:
      return {{D::kGeneral, T::kViewBackground}};
    case ColourCommand::kButtonCaptions:
      return {{D::kGeneral, T::kSendCaption},
              {D::kGeneral, T::kUndoCaption},
              {D::kGeneral, T::kConvertCaption}};
    case ColourCommand::kInputBackground:
      return {{D::kGeneral, T::kInputBackground}};
    case ColourCommand::kInputText:
      return {{D::kGeneral, T::kInputText}};
    case ColourCommand::kUserPhrases:
      return {{D::kUser, T::kUserPhrases}};
    case ColourCommand::kCpuPhrases:
      return {{D::kCpu, T::kCpuPhrases}};
  }
  // Reached only by a value outside the enum; Run then shows no dialog and returns an empty list.
  return {};
}

// The undo caption starts as fixed black, while its two neighbours follow the system's text
// colour, so a palette with light text changes those two and not "<".
Paint DesignPaint(ColourTarget target) {
  switch (target) {
    case ColourTarget::kMainBackground:
    case ColourTarget::kViewBackground:
      return {Paint::System::kNone, kSilver};
    case ColourTarget::kInputBackground:
      return {Paint::System::kButtonFace, 0};
    case ColourTarget::kSendCaption:
    case ColourTarget::kConvertCaption:
      return {Paint::System::kWindowText, 0};
    case ColourTarget::kUndoCaption:
    case ColourTarget::kInputText:
    case ColourTarget::kUserPhrases:
    case ColourTarget::kCpuPhrases:
      return {Paint::System::kNone, 0x000000};
  }
  return {};
}

// Both arrays are indexed by the enum's value. A new target needs kColourTargetCount raised with
// it, or paints_ is indexed past its end.
Appearance::Appearance(Colours* colours) : colours_(colours) {
  custom_.fill(ColourDialogState().custom);
  for (int t = 0; t < kColourTargetCount; ++t)
    paints_[t] = DesignPaint(static_cast<ColourTarget>(t));
}

// Gives a writable reference even from a const method, because the colour lives behind colours_
// and not in this object. Run assigns through it; dialog only reads.
Rgb& Appearance::current(ColourDialog dialog) const {
  switch (dialog) {
    case ColourDialog::kUser:
      return colours_->user;
    case ColourDialog::kCpu:
      return colours_->cpu;
    case ColourDialog::kGeneral:
      break;
  }
  return colours_->general;
}

ColourDialogState Appearance::dialog(ColourDialog dialog) const {
  ColourDialogState state;
  state.current = current(dialog);
  state.custom = custom_[static_cast<int>(dialog)];
  return state;
}

std::vector<ColourTarget> Appearance::Run(ColourCommand command, const ColourPicker& pick,
                                          const Recoloured& recoloured) {
  std::vector<ColourTarget> changed;
  for (const ColourRun& run : RunsOf(command)) {
    // The picker works on a copy, so a cancelled run leaves no trace.
    ColourDialogState working = dialog(run.dialog);
    if (!pick(&working)) continue;
    // The dialog and the paint are both stored before the callback, so a window that asks for
    // paint(target) inside it gets the new colour.
    current(run.dialog) = working.current;
    custom_[static_cast<int>(run.dialog)] = working.custom;
    paints_[static_cast<int>(run.target)] = {Paint::System::kNone, working.current};
    changed.push_back(run.target);
    if (recoloured) recoloured(run.target);
  }
  return changed;
}

const ControlGeometries& StartGeometries() {
  // Each button starts where the one before it ends: 426 + 27 = 453, 453 + 43 = 496. The input
  // field ends at 3 + 422 = 425, one short of the undo button. The full-screen column keeps the
  // buttons touching too: 640 + 27 = 667, 667 + 43 = 710. Change a width here and the lefts in
  // both columns must follow.
  static const ControlGeometries kStart = {
      .dialogue_panel = {0, 0, 588, 313},
      .dialogue_view = {3, 5, 581, 305},
      .input_panel = {0, 312, 585, 30},
      .input_field = {3, 5, 422, 19},
      .undo_button = {426, 5, 27, 22},
      .convert_button = {453, 5, 43, 22},
      .send_button = {496, 5, 86, 22},
  };
  return kStart;
}

const std::array<LayoutRow, 10>& LayoutRows() {
  using C = LayoutControl;
  using P = LayoutProperty;
  static const std::array<LayoutRow, 10> kRows = {{
      {C::kDialoguePanel, P::kWidth, 799, 588},
      {C::kDialoguePanel, P::kHeight, 507, 313},
      {C::kDialogueView, P::kWidth, 793, 581},
      {C::kDialogueView, P::kHeight, 499, 305},
      {C::kInputPanel, P::kWidth, 799, 585},
      {C::kInputPanel, P::kTop, 507, 312},
      {C::kSendButton, P::kLeft, 710, 496},
      {C::kConvertButton, P::kLeft, 667, 453},
      {C::kUndoButton, P::kLeft, 640, 426},
      {C::kInputField, P::kWidth, 635, 422},
  }};
  return kRows;
}

namespace {

// Points into the caller's struct, so a write through the result changes that struct; null comes
// back only for a value outside the enum.
Geometry* ControlIn(ControlGeometries* g, LayoutControl control) {
  switch (control) {
    case LayoutControl::kDialoguePanel:
      return &g->dialogue_panel;
    case LayoutControl::kDialogueView:
      return &g->dialogue_view;
    case LayoutControl::kInputPanel:
      return &g->input_panel;
    case LayoutControl::kSendButton:
      return &g->send_button;
    case LayoutControl::kConvertButton:
      return &g->convert_button;
    case LayoutControl::kUndoButton:
      return &g->undo_button;
    case LayoutControl::kInputField:
      return &g->input_field;
  }
  return nullptr;
}

int* PropertyOf(Geometry* g, LayoutProperty property) {
  switch (property) {
    case LayoutProperty::kLeft:
      return &g->left;
    case LayoutProperty::kTop:
      return &g->top;
    case LayoutProperty::kWidth:
      return &g->width;
    case LayoutProperty::kHeight:
      return &g->height;
  }
  return nullptr;
}

}  // namespace

// `from` is taken by value, so the rows write into a private copy and the caller's geometries stay
// as they were.
ControlGeometries ApplyLayout(bool full_screen, ControlGeometries from) {
  for (const LayoutRow& row : LayoutRows()) {
    *PropertyOf(ControlIn(&from, row.control), row.property) =
        full_screen ? row.full_screen : row.normal;
  }
  return from;
}

// The argument is the mark before the click, and the result is for its opposite. Geometries are
// worked out from the start values, not from the current ones, so repeated switching cannot add up
// errors.
LayoutSwitch SwitchLayout(bool full_screen_checked) {
  const bool full_screen = !full_screen_checked;
  return {
      .checked = full_screen,
      .caption = full_screen ? "Normal" : "Full Screen",
      .maximised = full_screen,
      .geometries = ApplyLayout(full_screen, StartGeometries()),
  };
}

}  // namespace besedka
