// The dialogue modes and the automatic turn, with the timer's ticks driven by
// hand on an in-memory disk.
#include "selfdialogue/self_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/conversation_fixture.h"
#include "testing/recording_error_sink.h"

namespace besedka {
namespace {

// The editor dialog's two fields, as a test sets them.
struct FakeEditor : EditorFields {
  std::string PathField() const override { return path; }
  int IntervalField() const override { return interval; }
  std::string path = kDefaultExchangePath;
  int interval = kDefaultIntervalMs;
};

class SelfDialogueTest : public ConversationFixture, public ::testing::Test {
 protected:
  SelfDialogueTest() : self_dialogue(&conversation, &disk, &errors) {
    self_dialogue.set_editor(&editor);
    self_dialogue.set_interval_observer([this](int ms) { intervals_set.push_back(ms); });
  }

  // The send command as the send button runs it: the turn, then the input
  // field emptied, unless a step failed.
  void Send() { Sent(self_dialogue.Send(field)); }
  void Sent(bool farewell) {
    if (farewell) ++farewells;
    field.clear();
  }
  // The automatic turns' timer ticks, as the window runs it.
  void Tick() {
    if (const std::optional<bool> farewell = self_dialogue.AutomaticTurn(field)) Sent(*farewell);
  }
  // The user's own send: every failure is reported.
  void UserSend(std::string_view utf8) {
    field = W(utf8);
    RunCommand(&errors, [this] { Send(); });
  }

  std::vector<std::string> ViewTexts() const {
    std::vector<std::string> texts;
    DialogueView& view = const_cast<Conversation&>(conversation).view();
    for (size_t i = 0; i < view.Count(); ++i) texts.push_back(view.Line(i).text);
    return texts;
  }
  std::string LastReply() { return conversation.state().current_reply; }

  RecordingErrorSink errors;
  FakeEditor editor;
  SelfDialogue self_dialogue;
  std::string field;  // the main window's input field, Windows-1251
  int farewells = 0;
  std::vector<int> intervals_set;
};

// The send command in the Cpu\\Cpu mode, by itself.
TEST_F(SelfDialogueTest, SelfDialogueTurnTakesTheBufferAndWritesTheExchangeFile) {
  conversation.set_mode(Mode::kCpuCpu);
  conversation.SetSelfDialogueText(W("привет!\r\n"));
  conversation.state().idle_counter = 3;
  EXPECT_FALSE(self_dialogue.Send(W("не это")));
  // The echo's final line break stays in the phrase: it ends on a line of its own.
  EXPECT_EQ(
      ViewOf(conversation),
      (std::vector<ViewLine>{{W("Привет!"), kUser}, {".", kUser}, {W("Здравствуйте!"), kCpu}}));
  EXPECT_EQ(conversation.transcript(), Rows({"USER:     Привет!", ".", "CPU:     Здравствуйте!"}));
  EXPECT_EQ(disk.Get("D:\\Txt.Dat"), Rows({"Здравствуйте!"}));
  EXPECT_FALSE(disk.SavedAsRtf("D:\\Txt.Dat"));
  EXPECT_EQ(conversation.self_dialogue_buffer(), Rows({"Здравствуйте!"}));
  EXPECT_EQ(conversation.state().idle_counter, 0);

  // The replies go wherever the editor's path says; back in the Cpu\User
  // mode the abuse list is gone for good.
  self_dialogue.set_exchange_path("Base\\Echo.Dat");
  conversation.SetSelfDialogueText(W("как дела?"));
  self_dialogue.Send("");
  EXPECT_EQ(disk.Get("Base\\Echo.Dat"), Rows({"Спасибо, хорошо."}));
  conversation.set_mode(Mode::kCpuUser);
  self_dialogue.Send(W("ты болван"));
  EXPECT_EQ(conversation.state().current_reply, W("Понимаю."));
}

TEST_F(SelfDialogueTest, ThePathNeverLeadsTheReplyOverADataFile) {
  conversation.set_mode(Mode::kCpuCpu);
  for (const char* path :
       {"Base\\W1.Dat", "base/w1.dat", "BASE\\Words.Dat", "Base\\Log.Tavrin", "Base/Pause.Dat"}) {
    SCOPED_TRACE(path);
    const LineList before = disk.Get(path);
    self_dialogue.set_exchange_path(path);
    conversation.SetSelfDialogueText(W("привет!"));
    EXPECT_EQ(FileErrorOf([&] { self_dialogue.Send(""); }),
              std::string("Cannot create file ") + path);
    EXPECT_EQ(disk.Get(path), before);
  }
  // Typed on to a name of its own, the path is written again.
  self_dialogue.set_exchange_path("Base\\W1.Dat.txt");
  conversation.SetSelfDialogueText(W("привет!"));
  self_dialogue.Send("");
  EXPECT_EQ(disk.Get("Base\\W1.Dat.txt"), LineList({LastReply()}));
}

TEST_F(SelfDialogueTest, EmptyReplyIsWrittenAsABareLineBreak) {
  disk.Put("Base\\W2.Dat", LineList());
  conversation.set_mode(Mode::kCpuCpu);
  conversation.SetSelfDialogueText(W("ну"));
  self_dialogue.Send("");
  EXPECT_EQ(conversation.view().Line(1).text, "");
  EXPECT_EQ(conversation.transcript()[1], "CPU:     ");
  EXPECT_EQ(disk.Get("D:\\Txt.Dat"), LineList{""});
}

TEST_F(SelfDialogueTest, UnwritableExchangeFileStopsTheTurnAfterItsOutput) {
  conversation.set_mode(Mode::kCpuCpu);
  conversation.SetSelfDialogueText(W("привет!"));
  conversation.state().idle_counter = 5;
  disk.FailSaves("D:\\Txt.Dat");
  EXPECT_EQ(FileErrorOf([&] { self_dialogue.Send(""); }), "Cannot create file D:\\Txt.Dat");
  EXPECT_EQ(conversation.view().Count(), 2u);
  EXPECT_EQ(conversation.transcript().Count(), 2u);
  EXPECT_EQ(conversation.self_dialogue_buffer(), Rows({"Здравствуйте!"}));
  EXPECT_EQ(conversation.state().previous_reply_raw, "");
  EXPECT_EQ(conversation.state().idle_counter, 5);
}

TEST_F(SelfDialogueTest, EmptyExchangeTextMakesNoTurn) {
  conversation.set_mode(Mode::kCpuCpu);
  conversation.SetSelfDialogueText("");
  disk.log().clear();
  EXPECT_FALSE(self_dialogue.Send(W("привет!")));
  EXPECT_EQ(conversation.view().Count(), 0u);
  EXPECT_EQ(conversation.transcript().Count(), 0u);
  EXPECT_TRUE(disk.log().empty());
}

TEST_F(SelfDialogueTest, ModeCommandsAppendTheirServiceLinesWhateverTheModeIs) {
  EXPECT_EQ(self_dialogue.indicator().status, W("Режим Cpu\\User"));
  EXPECT_TRUE(self_dialogue.indicator().cpu_user_checked);
  EXPECT_FALSE(self_dialogue.indicator().cpu_cpu_checked);

  // Cpu\User is on already at start; choosing it does all its steps anyway.
  self_dialogue.SwitchToCpuUser();
  self_dialogue.SwitchToCpuCpu();
  self_dialogue.SwitchToCpuCpu();

  const std::string user_line = W("Сервис:   // Режим диалога Cpu\\User.");
  const std::string cpu_line = W("Сервис:   // Режим диалога Cpu\\Cpu.");
  ASSERT_EQ(conversation.view().Count(), 4u);
  EXPECT_EQ(conversation.view().Line(0), (ViewLine{user_line, kTeal}));
  EXPECT_EQ(conversation.view().Line(1), (ViewLine{"", kTeal}));
  EXPECT_EQ(conversation.view().Line(2), (ViewLine{cpu_line, kTeal}));
  EXPECT_EQ(conversation.view().Line(3), (ViewLine{cpu_line, kTeal}));
  EXPECT_TRUE(conversation.transcript().Empty());
  EXPECT_EQ(self_dialogue.indicator().status, W("Режим Cpu\\Cpu"));
  EXPECT_FALSE(self_dialogue.indicator().cpu_user_checked);
  EXPECT_TRUE(self_dialogue.indicator().cpu_cpu_checked);
  EXPECT_EQ(conversation.mode(), Mode::kCpuCpu);

  self_dialogue.SwitchToCpuUser();
  EXPECT_EQ(self_dialogue.indicator().status, W("Режим Cpu\\User"));
  EXPECT_TRUE(self_dialogue.indicator().cpu_user_checked);
  EXPECT_FALSE(self_dialogue.indicator().cpu_cpu_checked);
  EXPECT_EQ(conversation.mode(), Mode::kCpuUser);
}

TEST_F(SelfDialogueTest, AfterAModeSwitchTheComparisonLineIsAServiceLineOrTheLastReply) {
  UserSend("привет!");
  const std::string reply = LastReply();

  // Cpu\Cpu adds one line: the line two before the end is the last reply.
  self_dialogue.SwitchToCpuCpu();
  self_dialogue.SwitchToCpuUser();
  EXPECT_EQ(conversation.view().ComparisonLine(), W("Сервис:   // Режим диалога Cpu\\User."));

  // A phrase equal to that service line is a repeat.
  UserSend("Сервис:   // Режим диалога Cpu\\User.");
  EXPECT_EQ(LastReply(), W("Вы это уже говорили."));

  self_dialogue.SwitchToCpuCpu();
  EXPECT_EQ(conversation.view().ComparisonLine(), LastReply());
  EXPECT_NE(reply, "");
}

TEST_F(SelfDialogueTest, EachReplyWrittenIsReadBackAsTheNextInputWithItsLineBreak) {
  disk.Put(kExchangeReadPath, Rows({"привет!"}));
  self_dialogue.SwitchToCpuCpu();

  Tick();
  EXPECT_EQ(conversation.state().current_input, W("ПРИВЕТ!\r\n"));
  EXPECT_EQ(LastReply(), W("Здравствуйте!"));
  // The echo holds the reply as its only line: the file is the reply + CR LF.
  EXPECT_EQ(disk.Get(kExchangeReadPath), Rows({"Здравствуйте!"}));
  EXPECT_FALSE(disk.SavedAsRtf(kExchangeReadPath));
  EXPECT_EQ(conversation.SelfDialogueText(), W("Здравствуйте!"));

  Tick();
  EXPECT_EQ(conversation.state().current_input, W("ЗДРАВСТВУЙТЕ!\r\n"));
  // The phrase ends in a line break, so its full stop comes on a line of its own.
  const std::vector<std::string> view = ViewTexts();
  ASSERT_EQ(view.size(), 1u + 3 + 3);
  EXPECT_EQ(view[4], W("Здравствуйте!"));
  EXPECT_EQ(view[5], ".");
  EXPECT_EQ(conversation.state().previous_reply_raw, LastReply());
  EXPECT_EQ(disk.Get(kExchangeReadPath), LineList({LastReply()}));
  EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SelfDialogueTest, RepliesGoToThePathFieldWhileInputIsStillReadFromTheFixedPath) {
  disk.Put(kExchangeReadPath, Rows({"как дела?"}));
  editor.path = "D:\\Reply.Dat";
  self_dialogue.SwitchToCpuCpu();

  Tick();
  EXPECT_EQ(disk.Get("D:\\Reply.Dat"), Rows({"Спасибо, хорошо."}));
  EXPECT_EQ(disk.Get(kExchangeReadPath), Rows({"как дела?"}));

  // The field is read at every turn: a change takes effect at once.
  editor.path = "Base\\Other.Dat";
  disk.log().clear();
  Tick();
  EXPECT_EQ(conversation.state().current_input, W("КАК ДЕЛА?\r\n"));
  EXPECT_EQ(disk.log().front(), "load D:\\Txt.Dat");
  EXPECT_EQ(disk.log().back(), "save Base\\Other.Dat");
  EXPECT_EQ(disk.Get("D:\\Reply.Dat"), Rows({"Спасибо, хорошо."}));
}

TEST_F(SelfDialogueTest, TheBufferIsTheAbuseList) {
  // Before any automatic turn, the built-in list: a user send in the Cpu\Cpu
  // mode even takes it as its input.
  UserSend("ты блядина");
  EXPECT_EQ(LastReply(), W("Давайте без грубостей."));
  self_dialogue.SwitchToCpuCpu();
  UserSend("привет!");
  EXPECT_EQ(LastReply(), W("Давайте без грубостей."));
  EXPECT_EQ(conversation.transcript()[2], kUserPrefix);

  // A file of several lines: its lines 1 on are the keys of this very turn.
  disk.Put(kExchangeReadPath, Rows({"привет!", "ЗАСЛОН"}));
  Tick();
  EXPECT_EQ(LastReply(), W("Давайте без грубостей."));

  // After one automatic turn the buffer holds the reply alone, and back in
  // Cpu\User nothing counts as abuse for the rest of the run.
  self_dialogue.SwitchToCpuUser();
  UserSend("ты блядина, ну и ну");
  EXPECT_NE(LastReply(), W("Давайте без грубостей."));
}

TEST_F(SelfDialogueTest, AnUnreadableExchangeFileIsReportedOncePerRunOfFailingTicks) {
  struct Case {
    const char* name;
    std::function<void(MemoryDisk&)> spoil;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing", [](MemoryDisk& d) { d.Remove(kExchangeReadPath); },
       "Cannot open file D:\\Txt.Dat"},
      {"neither RTF nor text", [](MemoryDisk& d) { d.MakeUnreadable(kExchangeReadPath); },
       "Failed to Load Stream"},
      {"too large",
       [](MemoryDisk& d) {
         d.Put(kExchangeReadPath, LineList({std::string(kMaxExchangeBytes, 'a')}));
       },
       "Cannot open file D:\\Txt.Dat: the file is too large"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    disk.Put(kExchangeReadPath, Rows({"привет!"}));
    test.spoil(disk);
    errors.messages.clear();
    self_dialogue.TimerDisabled();
    self_dialogue.SwitchToCpuCpu();
    const size_t view_lines = conversation.view().Count();
    const std::string buffer = conversation.SelfDialogueText();
    const int interval = self_dialogue.interval();

    Tick();
    Tick();
    Tick();
    EXPECT_EQ(errors.messages, std::vector<std::string>{test.message});
    // Nothing else of the tick happened.
    EXPECT_EQ(conversation.view().Count(), view_lines);
    EXPECT_EQ(conversation.SelfDialogueText(), buffer);
    EXPECT_EQ(self_dialogue.interval(), interval);

    // A good file ends the run: the next failure is a new one.
    disk.Put(kExchangeReadPath, Rows({"привет!"}));
    Tick();
    EXPECT_EQ(conversation.view().Count(), view_lines + 3);
    test.spoil(disk);
    Tick();
    EXPECT_EQ(errors.messages.size(), 2u);
    // So does disabling the timer.
    self_dialogue.TimerDisabled();
    Tick();
    Tick();
    EXPECT_EQ(errors.messages.size(), 3u);
  }
}

TEST_F(SelfDialogueTest, FirstIntervalIs3000UntilATickLoadsTheFileThenTheFieldsValue) {
  EXPECT_EQ(self_dialogue.interval(), kFirstIntervalMs);
  self_dialogue.SwitchToCpuCpu();
  Tick();  // no file yet
  EXPECT_EQ(self_dialogue.interval(), kFirstIntervalMs);

  disk.Put(kExchangeReadPath, Rows({"привет!"}));
  editor.interval = 250;
  Tick();
  EXPECT_EQ(self_dialogue.interval(), 250);
  Tick();  // the same value changes nothing
  editor.interval = 1;
  Tick();
  EXPECT_EQ(intervals_set, (std::vector<int>{250, 1}));
  // A field that broke its promise still never stops the timer.
  editor.interval = 0;
  Tick();
  EXPECT_EQ(self_dialogue.interval(), 1);
  editor.interval = 1 << 30;
  Tick();
  EXPECT_EQ(self_dialogue.interval(), kMaxIntervalMs);
}

TEST_F(SelfDialogueTest, AnUnwritableTargetSkipsTheStateUpdateAndIsReportedOncePerRun) {
  disk.Put(kExchangeReadPath, Rows({"привет!"}));
  editor.path = "D:\\Out.Dat";
  disk.FailSaves("D:\\Out.Dat");
  self_dialogue.SwitchToCpuCpu();
  conversation.state().idle_counter = 7;
  field = W("текст в поле");

  Tick();
  Tick();
  Tick();
  EXPECT_EQ(errors.messages, std::vector<std::string>{"Cannot create file D:\\Out.Dat"});
  // Each turn was shown and its reply is in the buffer, but the state update
  // after the output did not happen: the file keeps the old input.
  EXPECT_EQ(conversation.transcript().Count(), 3u * 3);
  EXPECT_EQ(conversation.SelfDialogueText(), W("Здравствуйте!"));
  EXPECT_EQ(conversation.state().previous_reply_raw, "");
  EXPECT_EQ(conversation.state().idle_counter, 7);
  EXPECT_EQ(field, W("текст в поле"));
  EXPECT_EQ(disk.Get(kExchangeReadPath), Rows({"привет!"}));

  // The user's own send is reported every time.
  UserSend("как дела?");
  UserSend("как дела?");
  EXPECT_EQ(errors.messages.size(), 3u);

  // A turn that writes the file ends the run.
  disk.FailSaves("D:\\Out.Dat", false);
  Tick();
  EXPECT_EQ(conversation.state().previous_reply_raw, W("Здравствуйте!"));
  EXPECT_EQ(conversation.state().idle_counter, 0);
  disk.FailSaves("D:\\Out.Dat");
  Tick();
  Tick();
  EXPECT_EQ(errors.messages.size(), 4u);
}

TEST_F(SelfDialogueTest, AnEmptyFileMakesNoTurnButEmptiesTheBuffer) {
  disk.Put(kExchangeReadPath, LineList());
  self_dialogue.SwitchToCpuCpu();
  const size_t view_lines = conversation.view().Count();
  Tick();
  EXPECT_EQ(conversation.view().Count(), view_lines);
  EXPECT_EQ(conversation.SelfDialogueText(), "");
  EXPECT_FALSE(disk.log().empty());
  EXPECT_EQ(disk.log().back(), "load D:\\Txt.Dat");
  EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SelfDialogueTest, InTheCpuUserModeATickTakesTheFieldAndWritesNoFile) {
  // The editor open keeps the automatic turns running after a switch back to Cpu\User.
  disk.Put(kExchangeReadPath, Rows({"привет!"}));
  self_dialogue.SwitchToCpuCpu();
  self_dialogue.SwitchToCpuUser();
  field = W("как дела?");
  disk.log().clear();
  Tick();
  EXPECT_EQ(LastReply(), W("Спасибо, хорошо."));
  EXPECT_EQ(field, "");
  EXPECT_EQ(disk.Get(kExchangeReadPath), Rows({"привет!"}));
  for (const std::string& step : disk.log()) EXPECT_NE(step.rfind("save D:", 0), 0u) << step;
  // An empty field: no turn at all.
  const size_t view_lines = conversation.view().Count();
  Tick();
  EXPECT_EQ(conversation.view().Count(), view_lines);
}

}  // namespace
}  // namespace besedka
