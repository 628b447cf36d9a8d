// The "Настройки" menu without a window: what each colour command changes,
// the three colour dialogs' memory, and the two fixed layouts of the main
// window. The window only runs the dialogs and paints what this tells it.
// Nothing here is saved: every start begins with the design.
#ifndef BESEDKA_APPEARANCE_APPEARANCE_H_
#define BESEDKA_APPEARANCE_APPEARANCE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace besedka {

// A colour as 0xRRGGBB (the same alias as the conversation's).
using Rgb = uint32_t;

// ---- Colours -------------------------------------------------------------

enum class ColourDialog {
  kGeneral,  // ColorDialog1: backgrounds, button captions, input text, idle remarks
  kUser,     // ColorDialog2: the user's phrases
  kCpu,      // ColorDialog3: the computer's phrases
};

// What one confirmed dialog run recolours.
enum class ColourTarget {
  kFormBackground,   // Form1
  kViewBackground,   // RichEdit1
  kSendCaption,      // SpeedButton1 "Сказать"
  kUndoCaption,      // SpeedButton2 "<"
  kConvertCaption,   // SpeedButton3 "E/R"
  kInputBackground,  // Edit1
  kInputText,        // Edit1
  kUserPhrases,      // later user phrases in the view
  kCpuPhrases,       // later replies in the view
};
inline constexpr int kColourTargetCount = 9;

// The colour commands of the menu, by handler.
enum class ColourCommand {
  kN6,     // "Цвет основного фона "
  kN21,    // "Цвет фона поля вывода реплик"
  kN9,     // "Цвет кнопок на понели": three runs
  kN16,    // "Цвет фона поля ввода реплик"
  kN17,    // "Цвет вводимых реплик"
  kUser1,  // "User"
  kCpu1,   // "Cpu"
};

struct ColourRun {
  ColourDialog dialog;
  ColourTarget target;
};

// The dialog runs of a command, in the order they are shown: one for each
// command, three for kN9 (send, undo, convert captions).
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
  Appearance();  // the design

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

  const ColourDialogState& dialog(ColourDialog dialog) const {
    return dialogs_[static_cast<int>(dialog)];
  }
  Paint paint(ColourTarget target) const { return paints_[static_cast<int>(target)]; }

  // The colours for lines added to the view from now on; lines already there
  // keep the colour they were added in.
  Rgb user_phrase_colour() const { return dialog(ColourDialog::kUser).current; }
  Rgb cpu_phrase_colour() const { return dialog(ColourDialog::kCpu).current; }
  // An idle remark takes the general colour, whichever of the five commands
  // chose it last (so after N21 a remark has the view's background colour).
  Rgb remark_colour() const { return dialog(ColourDialog::kGeneral).current; }

 private:
  std::array<ColourDialogState, 3> dialogs_;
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
  Geometry tab_control1;   // upper panel, holds the view
  Geometry rich_edit1;     // dialogue view, in tab_control1
  Geometry tab_control2;   // lower panel
  Geometry edit1;          // input field, in tab_control2
  Geometry speed_button2;  // "<", in tab_control2
  Geometry speed_button3;  // "E/R", in tab_control2
  Geometry speed_button1;  // "Сказать", in tab_control2
  bool operator==(const ControlGeometries&) const = default;
};

// The geometries the main window is created with: the normal layout.
const ControlGeometries& StartGeometries();

enum class LayoutControl {
  kTabControl1,
  kRichEdit1,
  kTabControl2,
  kSpeedButton1,
  kSpeedButton3,
  kSpeedButton2,
  kEdit1,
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

// What "Full Screen"/"Normal" (N40Click) does, given N40's check mark.
struct LayoutSwitch {
  bool checked;                  // N40's new check mark
  std::string_view caption;      // N40's new caption (ASCII)
  bool maximised;                // maximise the window, or restore it
  ControlGeometries geometries;  // to set after maximising or restoring
};
LayoutSwitch SwitchLayout(bool n40_checked);

}  // namespace besedka

#endif  // BESEDKA_APPEARANCE_APPEARANCE_H_
