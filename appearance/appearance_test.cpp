/*
 * Checks the colour commands and the layout switch without opening a dialog or a window. A
 * scripted user takes the place of the colour picker, handing out prepared answers and keeping the
 * state each dialog opened with, so a test can check both what a run changed and what the next run
 * was shown. The layout tests compare whole geometries, once from the design and once from made-up
 * numbers.
 */
#include "appearance/appearance.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace besedka {
namespace {

// Stands in for the user at the colour dialogs: answers each run from a
// script and records what each run opened with.
class ScriptedUser {
 public:
  struct Answer {
    // Braces decide how a script reads: {{kRed, kGreen}} is one answer, choosing red and editing a
    // custom colour to green, while {{kRed}, {kGreen}} is two answers, each only choosing a
    // colour.
    std::optional<Rgb> choose;        // nullopt: cancel
    std::optional<Rgb> custom0 = {};  // a custom colour the user edits meanwhile
  };

  ScriptedUser(std::initializer_list<Answer> answers) : answers_(answers) {}
  explicit ScriptedUser(const std::vector<Answer>& answers)
      : answers_(answers.begin(), answers.end()) {}

  // The picker holds a pointer to this object, which must outlive it. A temporary such as
  // ScriptedUser{{kRed}}.picker() inside a Run call is fine, since it lives until that full
  // statement ends.
  ColourPicker picker() {
    return [this](ColourDialogState* state) {
      opened_with.push_back(*state);
      EXPECT_FALSE(answers_.empty()) << "more dialog runs than expected";
      // The expectation above does not stop the test, so this return keeps front() from being
      // called on an empty queue; the extra run counts as cancelled.
      if (answers_.empty()) return false;
      Answer a = answers_.front();
      answers_.pop_front();
      // The edit is made before the answer is looked at, so a cancelled run also hands back a
      // changed custom colour, which Run has to drop.
      if (a.custom0) state->custom[0] = *a.custom0;
      // A real dialog moves its selection even when the user cancels.
      state->current = a.choose.value_or(0x123456);
      return a.choose.has_value();
    };
  }
  bool done() const { return answers_.empty(); }

  // One entry for each answered or unexpected run, in order, taken before the script alters the
  // state.
  std::vector<ColourDialogState> opened_with;

 private:
  std::deque<Answer> answers_;
};

constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kGreen = 0x00FF00;
constexpr Rgb kBlue = 0x0000FF;

// For targets painted in a system colour only `system` is compared, because rgb has no meaning
// there.
TEST(AppearanceTest, StartsWithTheDesign) {
  Colours colours;
  Appearance a(&colours);
  for (ColourDialog d : {ColourDialog::kGeneral, ColourDialog::kUser, ColourDialog::kCpu}) {
    EXPECT_EQ(a.dialog(d), ColourDialogState());
    EXPECT_EQ(a.dialog(d).current, 0x000000u);
  }
  EXPECT_EQ(a.paint(ColourTarget::kMainBackground), (Paint{Paint::System::kNone, 0xC0C0C0}));
  EXPECT_EQ(a.paint(ColourTarget::kViewBackground), (Paint{Paint::System::kNone, 0xC0C0C0}));
  EXPECT_EQ(a.paint(ColourTarget::kInputBackground).system, Paint::System::kButtonFace);
  EXPECT_EQ(a.paint(ColourTarget::kInputText), (Paint{Paint::System::kNone, 0}));
  EXPECT_EQ(a.paint(ColourTarget::kSendCaption).system, Paint::System::kWindowText);
  EXPECT_EQ(a.paint(ColourTarget::kConvertCaption).system, Paint::System::kWindowText);
  EXPECT_EQ(a.paint(ColourTarget::kUndoCaption), (Paint{Paint::System::kNone, 0}));
  EXPECT_EQ(a.remark_colour(), 0u);
  EXPECT_EQ(a.user_phrase_colour(), 0u);
  EXPECT_EQ(a.cpu_phrase_colour(), 0u);
}

// Each single-run command recolours its own target and nothing else, through
// its own dialog.
TEST(AppearanceTest, EachCommandRecoloursItsTarget) {
  // `dialog` is the one dialog whose current colour must turn red; the other two must stay black.
  struct Case {
    ColourCommand command;
    ColourDialog dialog;
    ColourTarget target;
  };
  const Case cases[] = {
      {ColourCommand::kMainBackground, ColourDialog::kGeneral, ColourTarget::kMainBackground},
      {ColourCommand::kViewBackground, ColourDialog::kGeneral, ColourTarget::kViewBackground},
      {ColourCommand::kInputBackground, ColourDialog::kGeneral, ColourTarget::kInputBackground},
      {ColourCommand::kInputText, ColourDialog::kGeneral, ColourTarget::kInputText},
      {ColourCommand::kUserPhrases, ColourDialog::kUser, ColourTarget::kUserPhrases},
      {ColourCommand::kCpuPhrases, ColourDialog::kCpu, ColourTarget::kCpuPhrases},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    // A fresh store and appearance for each case, so a colour left by an earlier command cannot
    // hide a wrong target.
    Colours colours;
    Appearance a(&colours);
    ScriptedUser user{{kRed}};
    // The script has a single answer: a command that opened a second dialog would fail inside the
    // picker, and one that opened none would fail done() below.
    EXPECT_EQ(a.Run(c.command, user.picker()), std::vector<ColourTarget>{c.target});
    EXPECT_TRUE(user.done());
    for (int t = 0; t < kColourTargetCount; ++t) {
      const auto target = static_cast<ColourTarget>(t);
      // Targets other than the command's own are compared with the design, which catches a run
      // that paints one too many.
      const Paint expected =
          target == c.target ? Paint{Paint::System::kNone, kRed} : DesignPaint(target);
      EXPECT_EQ(a.paint(target), expected) << "target " << t;
    }
    for (ColourDialog d : {ColourDialog::kGeneral, ColourDialog::kUser, ColourDialog::kCpu}) {
      EXPECT_EQ(a.dialog(d).current, d == c.dialog ? kRed : 0u);
    }
  }
}

// Covers a single run in the general dialog, three runs in it, and a run in the user dialog.
TEST(AppearanceTest, CancelChangesNothingNotEvenCustomColours) {
  for (ColourCommand command : {ColourCommand::kMainBackground, ColourCommand::kButtonCaptions,
                                ColourCommand::kUserPhrases}) {
    Colours colours;
    Appearance a(&colours);
    const int runs = static_cast<int>(RunsOf(command).size());
    // Gives the general and user dialogs a confirmed red and a green custom colour first. From a
    // fresh start, a cancel that wrongly reset a dialog to its defaults would go unnoticed.
    a.Run(ColourCommand::kMainBackground, ScriptedUser{{kRed, kGreen}}.picker());
    a.Run(ColourCommand::kUserPhrases, ScriptedUser{{kRed, kGreen}}.picker());
    std::vector<ColourDialogState> dialogs_before;
    for (ColourDialog d : {ColourDialog::kGeneral, ColourDialog::kUser, ColourDialog::kCpu}) {
      // Pushed in the enum's order, so the enum value serves as the index when the states are
      // compared later.
      dialogs_before.push_back(a.dialog(d));
    }
    std::vector<Paint> paints_before;
    for (int t = 0; t < kColourTargetCount; ++t) {
      paints_before.push_back(a.paint(static_cast<ColourTarget>(t)));
    }

    // One cancel for each run of the command, three for the captions. Each also edits custom
    // colour 0 to blue, which must not reach the dialog.
    std::vector<ScriptedUser::Answer> cancels(runs, {std::nullopt, kBlue});
    ScriptedUser user(cancels);
    EXPECT_TRUE(a.Run(command, user.picker()).empty());
    for (ColourDialog d : {ColourDialog::kGeneral, ColourDialog::kUser, ColourDialog::kCpu}) {
      EXPECT_EQ(a.dialog(d), dialogs_before[static_cast<size_t>(d)]);
    }
    for (int t = 0; t < kColourTargetCount; ++t) {
      EXPECT_EQ(a.paint(static_cast<ColourTarget>(t)), paints_before[static_cast<size_t>(t)]);
    }
    // The dialog opens again with the colour and custom colours last confirmed.
    ScriptedUser again{{std::nullopt}, {std::nullopt}, {std::nullopt}};
    // Three cancels are enough for the longest command; the single-run commands leave two unused,
    // so done() is not checked here. Only the first opening is examined.
    a.Run(command, again.picker());
    EXPECT_EQ(again.opened_with.front().current, kRed);
    EXPECT_EQ(again.opened_with.front().custom[0], kGreen);
  }
}

// Confirm, cancel, confirm: the middle cancel must neither stop the third run nor undo the first.
TEST(AppearanceTest, ButtonCaptionsAreThreeIndependentRuns) {
  Colours colours;
  Appearance a(&colours);
  // Puts blue in the general dialog, so the first caption run has a colour other than the starting
  // black to open with.
  a.Run(ColourCommand::kInputBackground, ScriptedUser{{kBlue}}.picker());
  // Confirm the first and third, cancel the second.
  ScriptedUser user{{kRed}, {std::nullopt}, {kGreen}};
  // The window hears of each recoloured button before the next dialog opens.
  std::vector<ColourTarget> told;
  // How many targets the callback had reported at the moment each dialog opened.
  std::vector<size_t> told_at_open;
  const ColourPicker pick = user.picker();
  EXPECT_EQ(a.Run(
                ColourCommand::kButtonCaptions,
                [&](ColourDialogState* state) {
                  told_at_open.push_back(told.size());
                  return pick(state);
                },
                [&](ColourTarget target) { told.push_back(target); }),
            (std::vector<ColourTarget>{ColourTarget::kSendCaption, ColourTarget::kConvertCaption}));
  EXPECT_EQ(told,
            (std::vector<ColourTarget>{ColourTarget::kSendCaption, ColourTarget::kConvertCaption}));
  // Nothing is reported before the first dialog. The send caption makes it 1 before the second,
  // and the cancelled undo run adds nothing, so it is still 1 before the third.
  EXPECT_EQ(told_at_open, (std::vector<size_t>{0, 1, 1}));
  ASSERT_EQ(user.opened_with.size(), 3u);
  EXPECT_EQ(user.opened_with[0].current, kBlue);  // the last confirmed in the general dialog
  EXPECT_EQ(user.opened_with[1].current, kRed);   // the first run's choice
  EXPECT_EQ(user.opened_with[2].current, kRed);   // the cancelled run left no trace
  EXPECT_EQ(a.paint(ColourTarget::kSendCaption), (Paint{Paint::System::kNone, kRed}));
  EXPECT_EQ(a.paint(ColourTarget::kUndoCaption), DesignPaint(ColourTarget::kUndoCaption));
  EXPECT_EQ(a.paint(ColourTarget::kConvertCaption), (Paint{Paint::System::kNone, kGreen}));
  EXPECT_EQ(a.paint(ColourTarget::kInputBackground), (Paint{Paint::System::kNone, kBlue}));
  // Captions go through the general dialog, so the last one confirmed also sets the colour of idle
  // remarks.
  EXPECT_EQ(a.remark_colour(), kGreen);
}

// The green and red confirmed for the view's background must turn up in the input text's dialog,
// and must not turn up in either phrase dialog.
TEST(AppearanceTest, TheFiveShareOneDialogAndThePhraseDialogsAreTheirOwn) {
  Colours colours;
  Appearance a(&colours);
  a.Run(ColourCommand::kViewBackground, ScriptedUser{{kGreen, kRed}}.picker());
  // An idle remark now has the view's background colour.
  EXPECT_EQ(a.remark_colour(), kGreen);

  // Cancelled on purpose: the run is made only to see what the dialog opens with.
  ScriptedUser input_text{{std::nullopt}};
  a.Run(ColourCommand::kInputText, input_text.picker());
  EXPECT_EQ(input_text.opened_with[0].current, kGreen);
  EXPECT_EQ(input_text.opened_with[0].custom[0], kRed);

  // "User" and "Cpu" open with their own colour and their own custom colours.
  ScriptedUser user_phrases{{kBlue, kBlue}};
  a.Run(ColourCommand::kUserPhrases, user_phrases.picker());
  // Equality covers the current colour and all sixteen custom ones, so neither the general
  // dialog's green nor its red has leaked in.
  EXPECT_EQ(user_phrases.opened_with[0], ColourDialogState());
  ScriptedUser cpu_phrases{{std::nullopt}};
  a.Run(ColourCommand::kCpuPhrases, cpu_phrases.picker());
  // Still untouched after blue was confirmed for the user's phrases, so the two phrase dialogs do
  // not share custom colours either.
  EXPECT_EQ(cpu_phrases.opened_with[0], ColourDialogState());

  EXPECT_EQ(a.user_phrase_colour(), kBlue);
  EXPECT_EQ(a.cpu_phrase_colour(), 0u);
  EXPECT_EQ(a.remark_colour(), kGreen);
  EXPECT_EQ(a.dialog(ColourDialog::kGeneral).custom[0], kRed);
  // The choices are the conversation's colours, the one store of them.
  EXPECT_EQ(colours, (Colours{kGreen, kBlue, 0}));
}

// A colour set in the store from elsewhere is the one its dialog opens with.
TEST(AppearanceTest, DialogsOpenWithTheStoredColours) {
  Colours colours;
  Appearance a(&colours);
  // Assigned after the appearance was built: a copy of the colours taken in its constructor would
  // still be black and fail the checks below.
  colours = Colours{kRed, kGreen, kBlue};
  const std::pair<ColourCommand, Rgb> cases[] = {{ColourCommand::kMainBackground, kRed},
                                                 {ColourCommand::kUserPhrases, kGreen},
                                                 {ColourCommand::kCpuPhrases, kBlue}};
  for (const auto& [command, stored] : cases) {
    ScriptedUser user{{std::nullopt}};
    a.Run(command, user.picker());
    ASSERT_EQ(user.opened_with.size(), 1u);
    EXPECT_EQ(user.opened_with[0].current, stored);
  }
  // The cancelled runs moved the selection in their working copies, yet the store keeps all three
  // colours.
  EXPECT_EQ(colours, (Colours{kRed, kGreen, kBlue}));
}

// The full-screen geometry written out whole: only the ten named properties
// differ from the start.
const ControlGeometries kFullScreen = {
    .dialogue_panel = {0, 0, 799, 507},
    .dialogue_view = {3, 5, 793, 499},
    .input_panel = {0, 507, 799, 30},
    .input_field = {3, 5, 635, 19},
    .undo_button = {640, 5, 27, 22},
    .convert_button = {667, 5, 43, 22},
    .send_button = {710, 5, 86, 22},
};

// The second switch is fed the mark returned by the first, as the menu item would be.
TEST(LayoutTest, SwitchingThereAndBack) {
  const LayoutSwitch full = SwitchLayout(false);
  EXPECT_TRUE(full.checked);
  EXPECT_EQ(full.caption, "Normal");
  EXPECT_TRUE(full.maximised);
  EXPECT_EQ(full.geometries, kFullScreen);

  const LayoutSwitch normal = SwitchLayout(full.checked);
  EXPECT_FALSE(normal.checked);
  EXPECT_EQ(normal.caption, "Full Screen");
  EXPECT_FALSE(normal.maximised);
  // Compares every property, so the normal column of the rows must agree with the start
  // geometries, where the same numbers are written a second time.
  EXPECT_EQ(normal.geometries, StartGeometries());

  // Many round trips drift nothing.
  bool checked = false;
  ControlGeometries g = StartGeometries();
  // An odd number of switches, so the loop ends in full screen: checked after the 1st, 3rd, 5th
  // and 7th.
  for (int i = 0; i < 7; ++i) {
    const LayoutSwitch s = SwitchLayout(checked);
    checked = s.checked;
    g = s.geometries;
  }
  EXPECT_TRUE(checked);
  EXPECT_EQ(g, kFullScreen);
}

TEST(LayoutTest, RowsTouchOnlyTheirProperty) {
  // From a geometry unlike either layout, the untouched properties survive.
  ControlGeometries odd;
  // The tens digit tells the control and the units digit the property (1 left, 2 top, 3 width, 4
  // height), so a value that lands in the wrong place shows where it came from.
  odd.dialogue_panel = {11, 12, 13, 14};
  odd.dialogue_view = {21, 22, 23, 24};
  odd.input_panel = {31, 32, 33, 34};
  odd.input_field = {41, 42, 43, 44};
  odd.undo_button = {51, 52, 53, 54};
  odd.convert_button = {61, 62, 63, 64};
  odd.send_button = {71, 72, 73, 74};
  const ControlGeometries full = ApplyLayout(true, odd);
  EXPECT_EQ(full.dialogue_panel, (Geometry{11, 12, 799, 507}));
  EXPECT_EQ(full.dialogue_view, (Geometry{21, 22, 793, 499}));
  // The only panel that moves down: top 32 becomes 507 and width 33 becomes 799, while left 31 and
  // height 34 stay.
  EXPECT_EQ(full.input_panel, (Geometry{31, 507, 799, 34}));
  EXPECT_EQ(full.input_field, (Geometry{41, 42, 635, 44}));
  EXPECT_EQ(full.undo_button, (Geometry{640, 52, 53, 54}));
  EXPECT_EQ(full.convert_button, (Geometry{667, 62, 63, 64}));
  EXPECT_EQ(full.send_button, (Geometry{710, 72, 73, 74}));
}

}  // namespace
}  // namespace besedka
