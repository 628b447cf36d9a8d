// The "Настройки" menu without a window: what each colour command changes,
// the three colour dialogs' memory, and the two fixed layouts of the main
// window. The window only runs the dialogs and paints what this tells it.
// Nothing here is saved: every start begins with the design.
#ifndef BESEDKA_APPEARANCE_APPEARANCE_H_
#define BESEDKA_APPEARANCE_APPEARANCE_H_

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "conversation/colours.h"

namespace besedka {

// ---- Colours -------------------------------------------------------------

enum class ColourDialog {
  kGeneral,  // backgrounds, button captions, input text, idle remarks
  kUser,     // the user's phrases
  kCpu,      // the computer's phrases
};

// What one confirmed dialog run recolours.
enum class ColourTarget {
  kMainBackground,   // the main window's
  kViewBackground,   // the dialogue view's
  kSendCaption,      // "Сказать"
  kUndoCaption,      // "<"
  kConvertCaption,   // "E/R"
  kInputBackground,  // the input field's
  kInputText,        // the input field's
  kUserPhrases,      // later user phrases in the view
  kCpuPhrases,       // later replies in the view
};
inline constexpr int kColourTargetCount = 9;

// The colour commands of the menu, by what they recolour.
enum class ColourCommand {
  kMainBackground,   // "Цвет основного фона "
  kViewBackground,   // "Цвет фона поля вывода реплик"
  kButtonCaptions,   // "Цвет кнопок на понели": three runs
  kInputBackground,  // "Цвет фона поля ввода реплик"
  kInputText,        // "Цвет вводимых реплик"
  kUserPhrases,      // "Цвет шрифта" -> "User"
  kCpuPhrases,       // "Цвет шрифта" -> "Cpu"
};

struct ColourRun {
  ColourDialog dialog;
  ColourTarget target;
};

// The dialog runs of a command, in the order they are shown: one for each
// command, three for kButtonCaptions (send, undo, convert captions).
std::vector<ColourRun> RunsOf(ColourCommand command);

// What a colour dialog remembers between runs.
struct ColourDialogState {
  Rgb current = 0x000000;      // preselected when the dialog opens; black at start
  std::array<Rgb, 16> custom;  // the dialog's own custom colours; white at start
  ColourDialogState() { custom.fill(0xFFFFFF); }
  bool operator==(const ColourDialogState&) const = default;
};

// A target's colour: a fixed colour, or one of the system's own (the window
// maps those to its palette).
struct Paint {
  enum class System { kNone, kButtonFace, kWindowText };
  System system = System::kNone;
  Rgb rgb = 0x000000;  // meaningful when system is kNone
  bool operator==(const Paint&) const = default;
};

// The colour of `target` in the main window's design.
Paint DesignPaint(ColourTarget target);

// Shows one dialog. Gets a working copy of the dialog's state: it opens with
// state->current preselected and state->custom as its custom colours, and on
// return holds what the user left there. Returns true when the user confirmed.
using ColourPicker = std::function<bool(ColourDialogState* state)>;

// The three dialogs and the colours they have set, for one run of the program.
class Appearance {
 public:
  // The design. Each dialog's current colour is kept in `*colours` (the
  // conversation's, which shows its lines in them), so a confirmed choice
  // takes effect there at once; `colours` must outlive the appearance.
  explicit Appearance(Colours* colours);
  // A copy would share the colours but not the custom ones.
  Appearance(const Appearance&) = delete;
  Appearance& operator=(const Appearance&) = delete;

  // Told of each target as soon as its run is confirmed, so that the window
  // repaints it before the next dialog of the same command opens.
  using Recoloured = std::function<void(ColourTarget target)>;

  // Runs the dialogs of `command` through `pick`, in order. A confirmed run
  // stores the chosen colour and the custom colours in its dialog (so the
  // next run of that dialog opens with them), recolours its target and tells
  // `recoloured`; a cancelled run changes nothing, not even the custom
  // colours, and the next run goes on. Returns the targets recoloured, in
  // order.
  std::vector<ColourTarget> Run(ColourCommand command, const ColourPicker& pick,
                                const Recoloured& recoloured = {});

  ColourDialogState dialog(ColourDialog dialog) const;
  Paint paint(ColourTarget target) const { return paints_[static_cast<int>(target)]; }

  // The colours for lines added to the view from now on; lines already there
  // keep the colour they were added in.
  Rgb user_phrase_colour() const { return colours_->user; }
  Rgb cpu_phrase_colour() const { return colours_->cpu; }
  // An idle remark takes the general colour, whichever of the five commands
  // chose it last (so after the view's background a remark has its colour).
  Rgb remark_colour() const { return colours_->general; }

 private:
  Rgb& current(ColourDialog dialog) const;

  Colours* colours_;
  std::array<std::array<Rgb, 16>, 3> custom_;
  std::array<Paint, kColourTargetCount> paints_;
};

// ---- Layout --------------------------------------------------------------

struct Geometry {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Geometry&) const = default;
};

// The controls the layout switch moves, each relative to its parent.
struct ControlGeometries {
  Geometry dialogue_panel;  // upper panel, holds the view
  Geometry dialogue_view;   // in dialogue_panel
  Geometry input_panel;     // lower panel
  Geometry input_field;     // in input_panel
  Geometry undo_button;     // "<", in input_panel
  Geometry convert_button;  // "E/R", in input_panel
  Geometry send_button;     // "Сказать", in input_panel
  bool operator==(const ControlGeometries&) const = default;
};

// The geometries the main window is created with, which the normal layout
// gives back: the one place the window's design places these controls.
const ControlGeometries& StartGeometries();

enum class LayoutControl {
  kDialoguePanel,
  kDialogueView,
  kInputPanel,
  kSendButton,
  kConvertButton,
  kUndoButton,
  kInputField,
};
enum class LayoutProperty { kLeft, kTop, kWidth, kHeight };

// One row of the switch: a property of a control and its value in each
// layout. Only these ten properties ever change.
struct LayoutRow {
  LayoutControl control;
  LayoutProperty property;
  int full_screen;
  int normal;
};

// The ten rows, in the order they are applied.
const std::array<LayoutRow, 10>& LayoutRows();

// `from` with one column of the rows applied in order; everything the rows do
// not name keeps its value. The full-screen values are fixed and do not
// depend on the size of the screen.
ControlGeometries ApplyLayout(bool full_screen, ControlGeometries from);

// What the layout item "Full Screen"/"Normal" does, given its check mark
// (checked while the layout is full screen).
struct LayoutSwitch {
  bool checked;                  // the item's new check mark
  std::string_view caption;      // the item's new caption (ASCII)
  bool maximised;                // maximise the window, or restore it
  ControlGeometries geometries;  // to set after maximising or restoring
};
LayoutSwitch SwitchLayout(bool full_screen_checked);

}  // namespace besedka

#endif  // BESEDKA_APPEARANCE_APPEARANCE_H_
