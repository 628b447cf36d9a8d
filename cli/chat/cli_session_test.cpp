/*
 * Runs CliSession against the fixture's conversation, disk and clock, and compares what it printed
 * line by line. The four sessions of the test class differ in protocol and remarks but share one
 * conversation and one output, so a test can switch sessions and must clear the recorded lines
 * when it wants a fresh list. Time passes only where a test advances the clock and calls Tick. One
 * test builds its own conversation on a real folder, to see how an unconfirmed save is treated.
 */
#include "cli/chat/cli_session.h"

#include <gtest/gtest.h>

#include "conversation/input_rule.h"
#include "platform/file_io.h"
#include "store/real_disk.h"
#include "testing/conversation_fixture.h"
#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

// Keeps the two streams apart, each in its own order; which of two lines on different streams came
// first cannot be told from it.
class RecordingOutput : public CliOutput {
 public:
  void Say(const std::string& utf8_line) override { said.push_back(utf8_line); }
  void Warn(const std::string& utf8_line) override { warned.push_back(utf8_line); }
  std::vector<std::string> said;
  std::vector<std::string> warned;
};

using Next = CliSession::Next;
using Lines = std::vector<std::string>;

// The fixture is a base class and `out` is declared before the sessions, so both exist before a
// session takes their addresses and outlive it.
class CliSessionTest : public ::testing::Test, public ConversationFixture {
 protected:
  RecordingOutput out;
  using Protocol = CliSession::Protocol;
  CliSession piped{&conversation, &out, Protocol::kText, false};
  CliSession piped_with_remarks{&conversation, &out, Protocol::kText, true};
  CliSession json{&conversation, &out, Protocol::kJson, false};
  // Built without remarks, yet it makes them: the constructor turns them on for a terminal.
  CliSession terminal{&conversation, &out, Protocol::kTerminal, false};
};

TEST_F(CliSessionTest, PipedTurnPrintsExactlyTheReply) {
  piped.StartUp();
  EXPECT_EQ(piped.HandleLine("привет!"), Next::kGoOn);
  EXPECT_EQ(piped.HandleLine(""), Next::kGoOn);  // no phrase, no turn, but its line
  EXPECT_EQ(piped.HandleLine("как дела?"), Next::kGoOn);
  EXPECT_EQ(out.said, (Lines{"Здравствуйте!", "", "Спасибо, хорошо."}));
  EXPECT_TRUE(out.warned.empty());
  // Two phrases and two replies; the empty line added nothing.
  EXPECT_EQ(conversation.transcript().Count(), 4u);
}

TEST_F(CliSessionTest, TerminalMarksTheComputerAndTellsTheCount) {
  terminal.StartUp();
  ASSERT_FALSE(out.said.empty());
  EXPECT_EQ(out.said[0], "The program has learned 2 phrases.");
  out.said.clear();
  terminal.HandleLine("привет!");
  EXPECT_EQ(out.said, Lines{"CPU:  Здравствуйте!"});
  // The count in its grammatical number.
  disk.Put("Base\\Words.Dat", Rows({"База знаний", "ПРИВЕТ!^Здравствуйте!;"}));
  out.said.clear();
  terminal.StartUp();
  ASSERT_FALSE(out.said.empty());
  EXPECT_EQ(out.said[0], "The program has learned 1 phrase.");
}

TEST_F(CliSessionTest, CommandsRunOnlyWhenTheLineIsExactlyTheirName) {
  piped.HandleLine("привет!");
  EXPECT_EQ(piped.HandleLine("/undo"), Next::kGoOn);
  // /undo took away the reply alone, and the phrase "привет!" is still there.
  EXPECT_EQ(conversation.view().Count(), 1u);
  EXPECT_EQ(conversation.transcript().Count(), 1u);
  EXPECT_EQ(piped.HandleLine("/new"), Next::kGoOn);
  EXPECT_EQ(conversation.view().Count(), 0u);
  // Piped, a command answers with an empty line.
  EXPECT_EQ(out.said, (Lines{"Здравствуйте!", "", ""}));

  // Anything else is a phrase.
  for (const char* line : {"/exit now", " /undo", "/new."}) piped.HandleLine(line);
  // Three phrases with a reply each, counted from zero since /new.
  EXPECT_EQ(conversation.transcript().Count(), 6u);

  EXPECT_EQ(piped.HandleLine("/exit"), Next::kEnd);
  // The 6 are the lines of the dialogue above. The 7 is the same in the other log tests, whatever
  // was said.
  EXPECT_EQ(disk.Get("Base\\Log.Tavrin").Count(), 7u + 6);
}

TEST_F(CliSessionTest, LayoutCommandPrintsTheConvertedTextAndSendsNothing) {
  EXPECT_EQ(piped.HandleLine("/er Ghbdtn rfr ltkf"), Next::kGoOn);
  EXPECT_EQ(out.said, Lines{"Привет как дела"});
  EXPECT_EQ(conversation.transcript().Count(), 0u);
}

TEST_F(CliSessionTest, LinesTheInputFieldCouldNotHoldAreRefused) {
  std::string longest;
  // "ж" is two bytes in UTF-8 and one character, so the longest line shows that the limit counts
  // characters, not bytes.
  for (size_t i = 0; i < kMaxPhraseLength; ++i) longest += "ж";
  // "a\x01" and "b" are separate literals because \x takes in every hex digit after it, and "b" is
  // one. The byte \xFF occurs nowhere in UTF-8, while \xC2\x98 is well formed and gives the
  // control U+0098.
  const struct {
    std::string line;
    const char* outcome;  // the phrase sent, or a part of the refusal
    bool sent = false;
  } cases[] = {
      {"кот 😀", "U+1F600"},
      {"café ü", "U+00FC"},
      {"\xD0\xBF\xFF", "UTF-8"},
      {"a\x01"
       "b",
       "U+0001"},
      {"a\x7F", "U+007F"},
      {"a\xC2\x98", "U+0098"},
      {longest + "ж", "255"},
      {"^_^", "«^»"},
      {"вопрос^ответ;", "«^»"},
      {longest, "", true},
      {"табуляция\tтоже", "Табуляция тоже.", true},
      {"€ и №", "€ и №.", true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.line);
    out.warned.clear();
    out.said.clear();
    // Each case starts from an empty view, so the count is 2 for a phrase with its reply and 0 for
    // a refused line.
    conversation.NewDialogue();
    piped.HandleLine(test.line);
    if (test.sent) {
      EXPECT_TRUE(out.warned.empty());
      ASSERT_EQ(conversation.view().Count(), 2u);
      // An empty outcome leaves the text uncompared. The other sent cases show the phrase as it is
      // kept: the tab a space, the first letter a capital and a full stop at the end.
      if (*test.outcome) {
        EXPECT_EQ(conversation.view().Line(0).text, W(test.outcome));
      }
    } else {
      ASSERT_EQ(out.warned.size(), 1u);
      EXPECT_NE(out.warned[0].find(test.outcome), std::string::npos) << out.warned[0];
      // A refused line still gets its empty line on standard output.
      EXPECT_EQ(out.said, Lines{""});
      EXPECT_EQ(conversation.view().Count(), 0u);
    }
  }
}

TEST_F(CliSessionTest, FailedTurnIsReportedWithItsFullStopAndSkipped) {
  disk.Remove("Base\\Words.Dat");
  piped.StartUp();
  EXPECT_EQ(piped.HandleLine("привет!"), Next::kGoOn);
  // One message from the start-up load and one from the turn.
  EXPECT_EQ(out.warned, (Lines{"Cannot read Base/Words.Dat.", "Cannot read Base/Words.Dat."}));
  // The empty line belongs to the failed turn; StartUp prints nothing on standard output when
  // piped.
  EXPECT_EQ(out.said, Lines{""});
  EXPECT_EQ(conversation.view().Count(), 0u);
  disk.Put("Base\\Words.Dat", Rows({"h", "ПРИВЕТ!^Здравствуйте!;"}));
  piped.HandleLine("привет!");
  // The same session answers again as soon as the file is back.
  EXPECT_EQ(out.said, (Lines{"", "Здравствуйте!"}));
}

TEST_F(CliSessionTest, FarewellPrintsTheReplyThenExits) {
  EXPECT_EQ(piped.HandleLine("пока"), Next::kEnd);
  EXPECT_EQ(out.said, Lines{"Понимаю."});
  EXPECT_EQ(disk.Get("Base\\Log.Tavrin").Count(), 7u + 2);

  // When the log cannot be written the conversation goes on.
  disk.Remove("Base\\Log.Tavrin");
  EXPECT_EQ(piped.HandleLine("пока!"), Next::kGoOn);
  EXPECT_EQ(out.warned, Lines{"Cannot read Base/Log.Tavrin."});
  // One reply from each farewell, the second given before its log failed.
  EXPECT_EQ(out.said.size(), 2u);  // the reply all the same
}

TEST_F(CliSessionTest, EndOfInputExitsWithTheStatusOfTheLog) {
  piped.HandleLine("привет!");
  EXPECT_EQ(piped.EndOfInput(), 0);
  EXPECT_EQ(disk.Get("Base\\Log.Tavrin").Count(), 7u + 2);
  // The log can still be read but not saved, hence "Cannot save" here and "Cannot read" where the
  // file was removed.
  disk.FailSaves("Base\\Log.Tavrin");
  EXPECT_EQ(piped.EndOfInput(), 1);
  EXPECT_EQ(out.warned, Lines{"Cannot save Base/Log.Tavrin."});
}

// A save whose file went in place, though the disk did not confirm the flush
// of its folder, is no failed turn: "Cannot create file" would be untrue,
// and the turn's reply is given. The program asks the disk and tells the user.
TEST(CliSessionOnDiskTest, AnUnconfirmedSaveIsNoFailedTurn) {
  TempDataFolder folder;
  folder.Fill(20);
  // Compared at the end, to prove that the new phrases did reach the file.
  const std::string old_words = folder.Read("Base/Words.Dat");
  RealDisk disk(folder.path());
  FakeClock clock;
  Random random;
  Conversation conversation(&disk, &clock, &random);
  RecordingOutput out;
  CliSession session(&conversation, &out, CliSession::Protocol::kText, false);
  session.StartUp();
  // The failure strikes at the flush of the folder, when the new file already has its name. It
  // stays set for both phrases and is put back to kNone afterwards.
  InjectWriteFailureForTesting(WriteStep::kFlushFolder);
  session.HandleLine("совсем новая фраза");
  session.HandleLine("ещё одна новая фраза");
  InjectWriteFailureForTesting(WriteStep::kNone);
  EXPECT_EQ(out.warned, Lines{});
  ASSERT_EQ(out.said.size(), 2u);
  EXPECT_NE(out.said[1], "");
  EXPECT_NE(folder.Read("Base/Words.Dat"), old_words);
  EXPECT_FALSE(disk.TakeUnconfirmedSaves().empty());
}

TEST_F(CliSessionTest, IdleRemarkIsPrintedLikeAReply) {
  piped_with_remarks.HandleLine("привет!");
  int ticks = 0;
  // The bound of 100 ticks makes a remark that never comes a failed test and not an endless loop.
  while (out.said.size() < 2 && ticks < 100) {
    clock.Advance(1000);
    piped_with_remarks.Tick();
    ++ticks;
  }
  // At 1000 ms a tick, no remark may come before a minute of silence.
  EXPECT_GE(ticks, 60);
  EXPECT_EQ(out.said, (Lines{"Здравствуйте!", "Вы здесь?"}));

  disk.Remove("Base\\Pause.Dat");
  for (int tick = 0; tick < 200; ++tick) {
    clock.Advance(1000);
    terminal.Tick();
  }
  // 200 ticks with the file gone give one message, as idle_failures_ holds back the repeats.
  EXPECT_EQ(out.warned, Lines{"Cannot read Base/Pause.Dat."});
}

TEST_F(CliSessionTest, PipedWithoutRemarksNoRemarkIsMade) {
  piped.HandleLine("привет!");
  json.HandleLine("привет!");
  // Five minutes of silence, far past the point where a session with remarks speaks.
  for (int tick = 0; tick < 300; ++tick) {
    clock.Advance(1000);
    piped.Tick();
    json.Tick();
  }
  EXPECT_EQ(out.said.size(), 2u);
  // Two phrases and two replies: the remark is not merely unprinted, it never entered the
  // dialogue.
  EXPECT_EQ(conversation.view().Count(), 4u);
}

TEST_F(CliSessionTest, JsonRemarkIsAnObjectOfItsOwn) {
  // The fixture's json session has remarks off, so this test needs one of its own.
  CliSession session(&conversation, &out, Protocol::kJson, true);
  for (int tick = 0; tick < 100 && out.said.empty(); ++tick) {
    clock.Advance(1000);
    session.Tick();
  }
  EXPECT_EQ(out.said, Lines{R"({"remark":"Вы здесь?"})"});
}

TEST_F(CliSessionTest, JsonAnswersEachLineWithOneObject) {
  // The cases run in order in one conversation: /undo has an earlier reply to remove. In the case
  // that is not UTF-8, the phrase comes back with \xFF turned into U+FFFD, the bytes EF BF BD.
  const struct {
    std::string line;
    std::string object;
  } cases[] = {
      {"привет!", R"({"phrase":"привет!","reply":"Здравствуйте!","error":null,"farewell":false})"},
      {"", R"({"phrase":"","reply":null,"error":null,"farewell":false})"},
      {"кот 😀", R"({"phrase":"кот 😀","reply":null,"error":"Line not sent: Windows-1251 has no )"
                R"(character «😀» (U+1F600).","farewell":false})"},
      {"a\"b", R"({"phrase":"a\"b","reply":"Понимаю.","error":null,"farewell":false})"},
      {"\xD0\xBF\xFF", R"({"phrase":"п)"
                       "\xEF\xBF\xBD"
                       R"(","reply":null,"error":"Line not sent: it is not UTF-8 )"
                       R"(text.","farewell":false})"},
      {"/undo", R"({"phrase":"/undo","reply":null,"error":null,"farewell":false})"},
      {"/er Ghbdtn", R"({"phrase":"/er Ghbdtn","reply":"Привет","error":null,"farewell":false})"},
      {"пока", R"({"phrase":"пока","reply":"Понимаю.","error":null,"farewell":true})"},
  };
  for (const auto& test : cases) {
    out.said.clear();
    json.HandleLine(test.line);
    EXPECT_EQ(out.said, Lines{test.object}) << test.line;
  }
  EXPECT_TRUE(out.warned.empty());

  // A failed turn: the message in the object, nothing on standard error.
  out.said.clear();
  disk.Remove("Base\\Words.Dat");
  json.HandleLine("как дела?");
  EXPECT_EQ(out.said, Lines{R"({"phrase":"как дела?","reply":null,"error":"Cannot read )"
                            R"(Base/Words.Dat.","farewell":false})"});
  EXPECT_TRUE(out.warned.empty());
}

}  // namespace
}  // namespace besedka
