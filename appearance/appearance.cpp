#include "appearance/appearance.h"

namespace besedka {
namespace {

constexpr Rgb kSilver = 0xC0C0C0;  // red, green and blue 192

}  // namespace

std::vector<ColourRun> RunsOf(ColourCommand command) {
  using D = ColourDialog;
  using T = ColourTarget;
  switch (command) {
    case ColourCommand::kN6:
      return {{D::kGeneral, T::kFormBackground}};
    case ColourCommand::kN21:
      return {{D::kGeneral, T::kViewBackground}};
    case ColourCommand::kN9:
      return {{D::kGeneral, T::kSendCaption},
              {D::kGeneral, T::kUndoCaption},
              {D::kGeneral, T::kConvertCaption}};
    case ColourCommand::kN16:
      return {{D::kGeneral, T::kInputBackground}};
    case ColourCommand::kN17:
      return {{D::kGeneral, T::kInputText}};
    case ColourCommand::kUser1:
      return {{D::kUser, T::kUserPhrases}};
    case ColourCommand::kCpu1:
      return {{D::kCpu, T::kCpuPhrases}};
  }
  return {};
}

Paint DesignPaint(ColourTarget target) {
  switch (target) {
    case ColourTarget::kFormBackground:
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

Appearance::Appearance() {
  for (int t = 0; t < kColourTargetCount; ++t)
    paints_[t] = DesignPaint(static_cast<ColourTarget>(t));
}

std::vector<ColourTarget> Appearance::Run(ColourCommand command, const ColourPicker& pick,
                                          const Recoloured& recoloured) {
  std::vector<ColourTarget> changed;
  for (const ColourRun& run : RunsOf(command)) {
    ColourDialogState& kept = dialogs_[static_cast<int>(run.dialog)];
    // The picker works on a copy, so a cancelled run leaves no trace.
    ColourDialogState working = kept;
    if (!pick(&working)) continue;
    kept = working;
    paints_[static_cast<int>(run.target)] = {Paint::System::kNone, kept.current};
    changed.push_back(run.target);
    if (recoloured) recoloured(run.target);
  }
  return changed;
}

const ControlGeometries& StartGeometries() {
  static const ControlGeometries kStart = {
      .tab_control1 = {0, 0, 588, 313},
      .rich_edit1 = {3, 5, 581, 305},
      .tab_control2 = {0, 312, 585, 30},
      .edit1 = {3, 5, 422, 19},
      .speed_button2 = {426, 5, 27, 22},
      .speed_button3 = {453, 5, 43, 22},
      .speed_button1 = {496, 5, 86, 22},
  };
  return kStart;
}

const std::array<LayoutRow, 10>& LayoutRows() {
  using C = LayoutControl;
  using P = LayoutProperty;
  static const std::array<LayoutRow, 10> kRows = {{
      {C::kTabControl1, P::kWidth, 799, 588},
      {C::kTabControl1, P::kHeight, 507, 313},
      {C::kRichEdit1, P::kWidth, 793, 581},
      {C::kRichEdit1, P::kHeight, 499, 305},
      {C::kTabControl2, P::kWidth, 799, 585},
      {C::kTabControl2, P::kTop, 507, 312},
      {C::kSpeedButton1, P::kLeft, 710, 496},
      {C::kSpeedButton3, P::kLeft, 667, 453},
      {C::kSpeedButton2, P::kLeft, 640, 426},
      {C::kEdit1, P::kWidth, 635, 422},
  }};
  return kRows;
}

namespace {

Geometry* ControlIn(ControlGeometries* g, LayoutControl control) {
  switch (control) {
    case LayoutControl::kTabControl1:
      return &g->tab_control1;
    case LayoutControl::kRichEdit1:
      return &g->rich_edit1;
    case LayoutControl::kTabControl2:
      return &g->tab_control2;
    case LayoutControl::kSpeedButton1:
      return &g->speed_button1;
    case LayoutControl::kSpeedButton3:
      return &g->speed_button3;
    case LayoutControl::kSpeedButton2:
      return &g->speed_button2;
    case LayoutControl::kEdit1:
      return &g->edit1;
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

ControlGeometries ApplyLayout(bool full_screen, ControlGeometries from) {
  for (const LayoutRow& row : LayoutRows()) {
    *PropertyOf(ControlIn(&from, row.control), row.property) =
        full_screen ? row.full_screen : row.normal;
  }
  return from;
}

LayoutSwitch SwitchLayout(bool n40_checked) {
  const bool full_screen = !n40_checked;
  return {
      .checked = full_screen,
      .caption = full_screen ? "Normal" : "Full Screen",
      .maximised = full_screen,
      .geometries = ApplyLayout(full_screen, StartGeometries()),
  };
}

}  // namespace besedka
