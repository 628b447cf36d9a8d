/*
 * Drives a Conversation through the commands a front-end calls and checks what each leaves in the
 * view, the transcript, the turn state and the files of an in-memory disk. Most tests share the
 * fixture's conversation, and their expected replies and counts rest on the fixture's data. Tables
 * whose cases change files build a fresh fixture for each case, so that no case sees another's
 * log. The last test uses a disk of its own that records the folder lock, to check how the
 * commands group their file steps.
 */
#include "conversation/conversation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/conversation_fixture.h"

namespace besedka {
namespace {

// With "a" and "b" the count is 2 and the row taken is 2 - 2 = 0. Reply asks for this line before
// it appends, so after an ordinary turn it is the user's last phrase.
TEST(DialogueViewTest, ComparisonLineIsTwoBeforeTheEnd) {
  DialogueView view;
  EXPECT_EQ(view.ComparisonLine(), "");
  view.Append("a", kBlack);
  EXPECT_EQ(view.ComparisonLine(), "");
  view.Append("b", kBlack);
  EXPECT_EQ(view.ComparisonLine(), "a");
}

// The empty text adds one row and "a\r\n." adds two, three in all. The colour is stored once per
// piece, which keeps texts and colours the same length.
TEST(DialogueViewTest, EmptyTextIsOneEmptyLineAndBreaksSplitIt) {
  DialogueView view;
  view.Append("", kTeal);
  view.Append("a\r\n.", kBlack);
  ASSERT_EQ(view.Count(), 3u);
  EXPECT_EQ(view.Line(0).text, "");
  EXPECT_EQ(view.Line(0).colour, kTeal);
  EXPECT_EQ(view.Line(1).text, "a");
  EXPECT_EQ(view.Line(2).text, ".");
}

class ConversationTest : public ::testing::Test, public ConversationFixture {
 protected:
  // Binding is valid because base classes, and so the fixture's conversation, are built before
  // this member.
  Conversation& c = conversation;
};

TEST_F(ConversationTest, TurnShowsPhraseAndReplyAndUpdatesTheState) {
  // A count other than 0, so that the reset at the end of the turn can be seen.
  c.state().idle_counter = 42;
  // False means no farewell, not a failed turn. The phrase typed in small letters is shown with a
  // capital, in the view and in the transcript.
  EXPECT_FALSE(c.Send(W("привет!")));
  EXPECT_EQ(ViewOf(c), (std::vector<ViewLine>{{W("Привет!"), kUser}, {W("Здравствуйте!"), kCpu}}));
  EXPECT_EQ(c.transcript(), Rows({"USER:     Привет!", "CPU:     Здравствуйте!"}));
  EXPECT_EQ(c.state().current_reply, W("Здравствуйте!"));
  EXPECT_EQ(c.state().previous_reply_raw, W("Здравствуйте!"));
  EXPECT_EQ(c.state().previous_reply_upper, W("Здравствуйте!"));
  EXPECT_EQ(c.state().idle_counter, 0);

  // The next turn upper-cases one copy only; both are replaced at its end.
  c.Send(W("как дела?"));
  EXPECT_EQ(c.state().previous_reply_raw, W("Спасибо, хорошо."));
  EXPECT_EQ(c.state().previous_reply_upper, W("Спасибо, хорошо."));
  EXPECT_EQ(c.transcript().Count(), 4u);
  EXPECT_FALSE(disk.Exists("D:\\Txt.Dat"));
}

TEST_F(ConversationTest, SwappedDialoguesKeepTheirOwnViewTranscriptAndState) {
  Dialogue other;
  c.Send(W("привет!"));
  // `other` is new, so the conversation now holds an empty dialogue and `other` holds the first
  // turn.
  c.SwapDialogue(&other);
  EXPECT_EQ(c.view().Count(), 0u);
  EXPECT_EQ(c.state().previous_reply_raw, "");
  // The same phrase is no repeat in a dialogue that has not heard it.
  c.Send(W("привет!"));
  EXPECT_EQ(c.state().current_reply, W("Здравствуйте!"));
  c.SwapDialogue(&other);
  c.Send(W("привет!"));
  // The second swap brought back the state that had heard the phrase, so the same words now count
  // as a repeat. Two turns of two lines give the 4 transcript rows below.
  EXPECT_EQ(c.state().current_reply, W("Вы это уже говорили."));
  EXPECT_EQ(c.transcript().Count(), 4u);
  EXPECT_EQ(other.transcript, Rows({"USER:     Привет!", "CPU:     Здравствуйте!"}));
  EXPECT_EQ(other.view.Count(), 2u);
}

TEST_F(ConversationTest, FarewellIsSignalledAfterTheReplyIsShown) {
  // A capital and a closing full stop or exclamation mark still make a farewell; a question mark
  // or a leading space does not.
  const struct {
    const char* typed;
    bool farewell;
  } cases[] = {
      {"пока", true},   {"Пока.", true},  {"до свидания!", true},
      {"пока?", false}, {" пока", false}, {"привет!", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.typed);
    // Empties the view so that each case counts only its own two lines; the turn state carries
    // over from case to case.
    c.NewDialogue();
    EXPECT_EQ(c.Send(W(test.typed)), test.farewell);
    EXPECT_EQ(c.view().Count(), 2u);
  }
}

TEST_F(ConversationTest, FailedTurnShowsNothingAndKeepsTheState) {
  c.Send(W("привет!"));
  c.state().idle_counter = 7;
  // The turn fails while loading, before Reply appends anything, so the view and transcript keep
  // the two lines of the first turn.
  disk.Remove("Base\\Words.Dat");
  EXPECT_EQ(FileErrorOf([&] { c.Send(W("как дела?")); }), "Cannot open file Base\\Words.Dat");
  EXPECT_EQ(c.view().Count(), 2u);
  EXPECT_EQ(c.transcript().Count(), 2u);
  EXPECT_EQ(c.state().previous_reply_raw, W("Здравствуйте!"));
  // Still 7, because the reset is in EndTurn, which a throwing Reply never reaches.
  EXPECT_EQ(c.state().idle_counter, 7);
}

// The text starts with CR LF because row 0 of the list is empty; the abuse test reads from row 1
// on. In Windows-1251 a letter is one byte, so 2 bytes of line break and 4 of text make the 6
// compared.
TEST_F(ConversationTest, BuiltInAbuseListIsTheSelfDialogueBuffer) {
  // A user send in the Cpu\Cpu mode takes the buffer, not the field.
  EXPECT_EQ(c.SelfDialogueText().substr(0, 6), "\r\n" + W("БЛЯ "));
  c.Send(W("ты болван"));
  EXPECT_EQ(c.state().current_reply, W("Давайте без грубостей."));
}

// Rows are joined by CR LF whatever break they came with, and a flag restores the final one.
// "a\r\n\r\n" becomes the rows "a" and "", joined as "a\r\n", and the flag adds the last "\r\n".
TEST_F(ConversationTest, SelfDialogueTextKeepsItsFinalLineBreak) {
  const struct {
    const char* set;
    const char* text;
    size_t rows;
  } cases[] = {
      {"", "", 0},
      {"a", "a", 1},
      {"a\r\n", "a\r\n", 1},
      {"a\nb\n", "a\r\nb\r\n", 2},
      {"a\rb", "a\r\nb", 2},
      {"\r\n", "\r\n", 1},
      {"a\r\n\r\n", "a\r\n\r\n", 2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.set);
    c.SetSelfDialogueText(test.set);
    EXPECT_EQ(c.SelfDialogueText(), test.text);
    EXPECT_EQ(c.self_dialogue_buffer().Count(), test.rows);
  }
}

TEST_F(ConversationTest, UndoTakesOneLineFromTheEndOfEach) {
  c.Send(W("привет!"));
  // A copy, not a reference, so the checks below compare with the state as it was before the undo.
  // Undo takes lines away but does not make the engine forget the turn.
  const TurnState before = c.state();
  c.Undo();
  EXPECT_EQ(ViewOf(c), (std::vector<ViewLine>{{W("Привет!"), kUser}}));
  EXPECT_EQ(c.transcript(), Rows({"USER:     Привет!"}));
  EXPECT_EQ(c.state().current_reply, before.current_reply);
  EXPECT_EQ(c.state().previous_reply_raw, before.previous_reply_raw);
  c.Undo();
  // The third undo meets an empty view and an empty transcript, and must do nothing.
  c.Undo();
  EXPECT_EQ(c.view().Count(), 0u);
  EXPECT_EQ(c.transcript().Count(), 0u);

  // A line that is no turn's (a service line) leaves an empty transcript empty.
  c.view().Append("x", kTeal);
  c.Undo();
  EXPECT_EQ(c.view().Count(), 0u);
}

TEST_F(ConversationTest, UndoAfterARemarkTakesTheRemarkAndTheLastReply) {
  c.Send(W("привет!"));
  // Zero would mean that no remark came, and the rest of the test would prove nothing.
  ASSERT_NE(TicksUntilRemark(), 0);
  ASSERT_EQ(c.view().Count(), 3u);
  // The remark is in the view only, so one undo takes different things from the two lists: the
  // view goes from 3 lines to 2, the transcript from 2 to 1 and loses the reply.
  c.Undo();
  EXPECT_EQ(ViewOf(c), (std::vector<ViewLine>{{W("Привет!"), kUser}, {W("Здравствуйте!"), kCpu}}));
  EXPECT_EQ(c.transcript(), Rows({"USER:     Привет!"}));
}

TEST_F(ConversationTest, NewDialogueClearsViewAndTranscriptOnly) {
  // Not the default mode, so a reset by NewDialogue would show.
  c.set_mode(Mode::kCpuCpu);
  c.Send(W("привет!"));
  c.NewDialogue();
  EXPECT_EQ(c.view().Count(), 0u);
  EXPECT_EQ(c.transcript().Count(), 0u);
  EXPECT_EQ(c.mode(), Mode::kCpuCpu);
  EXPECT_EQ(c.state().previous_reply_raw, W("Здравствуйте!"));
}

// The block as the log must show it, written out independently of the code.
LineList ExpectedBlock(const std::string& count, std::initializer_list<std::string_view> turns) {
  // The six fixed rows put the count at index 5 of a block, and the closing row follows the turns.
  // The hour is not padded, while minutes and seconds are.
  const std::string indent(22, ' ');
  LineList block{"",
                 std::string(80, '-'),
                 indent + "______________________________",
                 indent + W("Дата - 15.12.2026   |   Время -9:05:07"),
                 indent + "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
                 W("//Загружено фраз выученных программой: ") + count};
  for (std::string_view line : turns) block.AddRow(W(line));
  block.AddRow("=====================================================");
  return block;
}

// The log is written from the transcript, so undone and cleared lines are missing from it, and so
// are remarks and service lines, which only the view holds.
TEST_F(ConversationTest, ExitAppendsTheLogBlock) {
  const struct {
    const char* name;
    std::function<void(ConversationFixture&)> before_exit;
    std::initializer_list<std::string_view> logged;
  } cases[] = {
      {"right after start-up", [](ConversationFixture&) {}, {}},
      {"two turns",
       [](ConversationFixture& f) {
         f.conversation.Send(W("привет!"));
         f.conversation.Send(W("как дела?"));
       },
       {"USER:     Привет!", "CPU:     Здравствуйте!", "USER:     Как дела?",
        "CPU:     Спасибо, хорошо."}},
      {"a turn and an undo",
       [](ConversationFixture& f) {
         f.conversation.Send(W("привет!"));
         f.conversation.Undo();
       },
       {"USER:     Привет!"}},
      {"a turn and a new dialogue",
       [](ConversationFixture& f) {
         f.conversation.Send(W("привет!"));
         f.conversation.NewDialogue();
       },
       {}},
      {"a turn and an idle remark",
       [](ConversationFixture& f) {
         f.conversation.Send(W("привет!"));
         ASSERT_NE(f.TicksUntilRemark(), 0);
         f.conversation.view().Append("service", kTeal);
       },
       {"USER:     Привет!", "CPU:     Здравствуйте!"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ConversationFixture f;
    // Ten old rows, which must still stand before the new block: the exit adds to the log and does
    // not replace it.
    LineList log = Rows({"старый блок"});
    for (int i = 1; i < 10; ++i) log.AddRow(std::to_string(i));
    f.disk.Put("Base\\Log.Tavrin", log);
    test.before_exit(f);
    f.conversation.Exit();

    LineList block = ExpectedBlock("2", test.logged);
    log.Append(block);
    EXPECT_EQ(f.disk.Get("Base\\Log.Tavrin"), log);
    EXPECT_TRUE(f.disk.SavedAsRtf("Base\\Log.Tavrin"));
  }
}

TEST_F(ConversationTest, ExitCountsTheKnowledgeBaseAsItIsThen) {
  EXPECT_EQ(c.LoadKnowledgeBase(), 2);
  // Changed after the load, so a count remembered from start-up would give 2. Five rows less the
  // header give 4. The exit spells the name Words.dat and still finds this file.
  disk.Put("Base\\Words.Dat", Rows({"h", "А.^", "Б.^", "В.^", "Г.^"}));
  c.Exit();
  EXPECT_EQ(disk.Get("Base\\Log.Tavrin")[5], W("//Загружено фраз выученных программой: 4"));

  // An empty knowledge base holds no phrase, not minus one.
  disk.Put("Base\\Words.Dat", LineList());
  EXPECT_EQ(c.LoadKnowledgeBase(), 0);
  c.Exit();
  EXPECT_EQ(disk.Get("Base\\Log.Tavrin").Last(), std::string(53, '='));
  // The first block had no turns and took 7 rows, 0 to 6, so the second block's count is at 7 + 5
  // = 12.
  EXPECT_EQ(disk.Get("Base\\Log.Tavrin")[12], W("//Загружено фраз выученных программой: 0"));
}

TEST_F(ConversationTest, FailedExitWritesNothingAndCanBeRepeated) {
  // One case for each way the exit can fail: loading the log, loading the knowledge base, saving
  // the log. The second message has the small "d" of the exit's own spelling.
  const struct {
    std::function<void(MemoryDisk&)> break_it;
    std::function<void(MemoryDisk&)> mend_it;
    const char* message;
  } cases[] = {
      {[](MemoryDisk& d) { d.Remove("Base\\Log.Tavrin"); },
       [](MemoryDisk& d) { d.Put("Base\\Log.Tavrin", LineList()); },
       "Cannot open file Base\\Log.Tavrin"},
      {[](MemoryDisk& d) { d.Remove("Base\\Words.Dat"); },
       [](MemoryDisk& d) {
         // Three rows, two of them phrases, so that the count "2" expected below fits every case.
         d.Put("Base\\Words.Dat", LineList{"h", "x", "y"});
       },
       "Cannot open file Base\\Words.dat"},
      {[](MemoryDisk& d) { d.FailSaves("Base\\Log.Tavrin"); },
       [](MemoryDisk& d) { d.FailSaves("Base\\Log.Tavrin", false); },
       "Cannot create file Base\\Log.Tavrin"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.message);
    ConversationFixture f;
    f.conversation.Send(W("привет!"));
    test.break_it(f.disk);
    // Taken after the break, so the comparison also holds for the case that removes the log.
    const LineList log_before = f.disk.Get("Base\\Log.Tavrin");
    EXPECT_EQ(FileErrorOf([&] { f.conversation.Exit(); }), test.message);
    EXPECT_EQ(f.disk.Get("Base\\Log.Tavrin"), log_before);
    EXPECT_EQ(f.conversation.view().Count(), 2u);
    EXPECT_EQ(f.conversation.transcript().Count(), 2u);

    test.mend_it(f.disk);
    f.conversation.Exit();
    // Exactly one block: the failed attempt left nothing in the log, and the transcript it kept
    // supplies the turn.
    EXPECT_EQ(f.disk.Get("Base\\Log.Tavrin"),
              ExpectedBlock("2", {"USER:     Привет!", "CPU:     Здравствуйте!"}));
  }
}

TEST_F(ConversationTest, StartUpLoadFailsWithoutTheKnowledgeBase) {
  disk.Remove("Base\\Words.Dat");
  // The start-up load names the file with a capital "D", unlike the exit.
  EXPECT_EQ(FileErrorOf([&] { c.LoadKnowledgeBase(); }), "Cannot open file Base\\Words.Dat");
}

// Counts the folder lock's takings and notes how deep it is held at every
// file step.
class LockWatchingDisk : public MemoryDisk {
 public:
  void LockData() override {
    ++depth;
    // Counts nested takings too, so a command that locked again inside its own lock would show 2.
    ++taken;
  }
  void UnlockData() override { --depth; }
  void Load(const std::string& path, LineList* lines) override {
    // Noted before the call is passed on, so a step that throws is recorded as well.
    depths_at_steps.push_back(depth);
    MemoryDisk::Load(path, lines);
  }
  void SaveRtf(const std::string& path, const LineList& lines) override {
    depths_at_steps.push_back(depth);
    MemoryDisk::SaveRtf(path, lines);
  }

  int depth = 0;
  int taken = 0;
  std::vector<int> depths_at_steps;
};

// A second program on the folder must never see half a turn or half an
// exit: each command takes the lock once and does every file step inside it.
TEST(ConversationLockTest, EachTurnAndTheExitHoldTheLockOnceAroundEveryFileStep) {
  // Disk, clock and random source are declared before the conversation, which keeps pointers to
  // them; they are therefore destroyed after it.
  LockWatchingDisk disk;
  disk.Put("Base\\Words.Dat", Rows({"База знаний", "ПРИВЕТ!^Здравствуйте!;"}));
  disk.Put("Base\\W1.Dat", Rows({"Что вы имеете в виду?"}));
  disk.Put("Base\\W2.Dat", Rows({"Понимаю."}));
  disk.Put("Base\\Log.Tavrin", LineList());
  FakeClock clock;
  Random random;
  Conversation c(&disk, &clock, &random);
  const struct {
    const char* name;
    std::function<void()> command;
  } commands[] = {
      {"a known phrase", [&] { c.Send(W("привет!")); }},
      {"a phrase that is learned", [&] { c.Send(W("кот")); }},
      {"the exit", [&] { c.Exit(); }},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.name);
    // Cleared for each command, so that neither the construction nor the command before is
    // counted.
    disk.taken = 0;
    disk.depths_at_steps.clear();
    command.command();
    EXPECT_EQ(disk.taken, 1);
    EXPECT_EQ(disk.depth, 0);
    // Without this, a command that touched no file would pass the next check by comparing two
    // empty lists.
    ASSERT_FALSE(disk.depths_at_steps.empty());
    // A 0 would be a file step outside the lock, a 2 one inside a nested lock.
    EXPECT_EQ(disk.depths_at_steps, std::vector<int>(disk.depths_at_steps.size(), 1));
  }
}

}  // namespace
}  // namespace besedka
