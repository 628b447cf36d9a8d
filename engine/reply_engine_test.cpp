#include "engine/reply_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/test_util.h"
#include "platform/file_error.h"
#include "testing/turn_fixture.h"

namespace besedka {
namespace {

// The worked example: the phrase answers the previous reply's question.
class WorkedExampleTest : public TurnTest {
 protected:
  WorkedExampleTest() {
    Put(kKnowledgeBaseFile, {"Заголовок", "КАК ДЕЛА?^Хорошо.;"});
    SetPreviousReply("Как дела?");
    state_.current_reply = W("Старый.");
  }
};

TEST_F(WorkedExampleTest, LearnsTheQuestionAndTheAnswer) {
  EXPECT_EQ(engine_.Answer(W("нормально"), "", abuse_list_, &state_), W("Нормально."));
  EXPECT_EQ(state_.current_reply, W("Понимаю."));
  EXPECT_EQ(state_.current_input, W("НОРМАЛЬНО"));
  EXPECT_EQ(File(kKnowledgeBaseFile),
            Rows({"Заголовок", "НОРМАЛЬНО.^", "КАК ДЕЛА?^Хорошо.;Нормально.;"}));
  EXPECT_EQ(File(kQuestionPoolFile), Rows({"Что вы имеете в виду?", "Нормально."}));
  EXPECT_EQ(File(kStatementPoolFile), Rows({"Понимаю."}));
  EXPECT_TRUE(disk_.SavedAsRtf(kKnowledgeBaseFile));
  EXPECT_TRUE(disk_.SavedAsRtf(kQuestionPoolFile));
  EXPECT_EQ(disk_.log(), (std::vector<std::string>{
                             "load Base\\Words.Dat",  // the lookup
                             "load Base\\W2.Dat",     // the drawn pool
                             "load Base\\W1.Dat",     // the target pool
                             "load Base\\Words.Dat",  // the known test
                             // Each file saved once, the pool's new row with
                             // the knowledge base's new row and move.
                             "save Base\\W1.Dat",
                             "save Base\\Words.Dat",
                         }));
}

// Fails the n-th load of one file, the way a real disk would.
class LoadFailingDisk : public Disk {
 public:
  LoadFailingDisk(MemoryDisk* disk, const char* path, size_t nth)
      : disk_(disk), path_(path), nth_(nth) {}
  void Load(const std::string& path, LineList* lines) override {
    if (path_ != nullptr && path == path_ && loads_++ == nth_) throw FileError::CannotOpen(path);
    disk_->Load(path, lines);
  }
  void SaveRtf(const std::string& path, const LineList& lines) override {
    disk_->SaveRtf(path, lines);
  }
  void SaveText(const std::string& path, const LineList& lines) override {
    disk_->SaveText(path, lines);
  }

 private:
  MemoryDisk* disk_;
  const char* path_;
  size_t nth_;
  size_t loads_ = 0;
};

// Every step of the learning that can fail, and what the turn leaves: the
// files as saving each change at once would leave them, and its error.
// The knowledge base is saved once with both of its changes; when that save
// fails but the file can still take the new row alone (a disk too full for
// the longer version), it keeps the new row.
TEST_F(WorkedExampleTest, AFileErrorEndsTheTurnWhereItHappens) {
  const LineList words_before = File(kKnowledgeBaseFile);
  const LineList words_with_new_row = Rows({"Заголовок", "КАК ДЕЛА?^Хорошо.;", "НОРМАЛЬНО.^"});
  const std::string moved_row = W("КАК ДЕЛА?^Хорошо.;Нормально.;");
  const struct {
    const char* name;
    const char* failing_load;  // its `nth` load fails
    size_t nth;
    const char* failing_save;  // every save fails, or those holding `moved_row`
    bool only_with_moved_row;
    const char* message;
    bool reply_drawn;
    bool pool_learned;
    const LineList& words;
  } kCases[] = {
      {"the lookup's load", kKnowledgeBaseFile, 0, nullptr, false,
       "Cannot open file Base\\Words.Dat", false, false, words_before},
      {"the drawn pool's load", kStatementPoolFile, 0, nullptr, false,
       "Cannot open file Base\\W2.Dat", false, false, words_before},
      {"the target pool's load", kQuestionPoolFile, 0, nullptr, false,
       "Cannot open file Base\\W1.Dat", true, false, words_before},
      {"the pool's save", nullptr, 0, kQuestionPoolFile, false, "Cannot create file Base\\W1.Dat",
       true, false, words_before},
      {"the known test's load", kKnowledgeBaseFile, 1, nullptr, false,
       "Cannot open file Base\\Words.Dat", true, true, words_before},
      {"every save of the knowledge base", nullptr, 0, kKnowledgeBaseFile, false,
       "Cannot create file Base\\Words.Dat", true, true, words_before},
      {"the save of the moved row", nullptr, 0, kKnowledgeBaseFile, true,
       "Cannot create file Base\\Words.Dat", true, true, words_with_new_row},
  };
  const MemoryDisk initial = disk_;
  const TurnState state_before = state_;
  for (const auto& c : kCases) {
    MemoryDisk memory = initial;
    if (c.failing_save != nullptr && c.only_with_moved_row) {
      memory.FailSavesWithRow(c.failing_save, moved_row);
    } else if (c.failing_save != nullptr) {
      memory.FailSaves(c.failing_save);
    }
    LoadFailingDisk failing(&memory, c.failing_load, c.nth);
    ReplyEngine engine(&failing, &clock_, &random_);
    TurnState state = state_before;
    try {
      engine.Answer(W("нормально"), "", abuse_list_, &state);
      ADD_FAILURE() << "no error: " << c.name;
    } catch (const FileError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.name;
    }
    EXPECT_EQ(state.current_reply, c.reply_drawn ? W("Понимаю.") : W("Старый.")) << c.name;
    EXPECT_EQ(state.previous_reply_raw, W("Как дела?"));
    EXPECT_EQ(state.previous_reply_upper, W("КАК ДЕЛА?"));
    EXPECT_EQ(state.current_input, W("НОРМАЛЬНО"));
    EXPECT_EQ(memory.Get(kQuestionPoolFile), c.pool_learned
                                                 ? Rows({"Что вы имеете в виду?", "Нормально."})
                                                 : Rows({"Что вы имеете в виду?"}))
        << c.name;
    EXPECT_EQ(memory.Get(kKnowledgeBaseFile), c.words) << c.name;
  }
}

// Seeds the turn so that its six-way draw gives `d`.
uint32_t SeedForSixWayDraw(int32_t d) { return SeedForFirstDraw(6, d - 1); }

const std::string kLong109 = std::string(108, 'a');  // formatted: 109 bytes
const std::string kLong110 = std::string(109, 'a');  // formatted: 110 bytes

TEST_F(TurnTest, BranchesInTheirOrder) {
  const std::string kOld = "Старый ответ.";
  const struct {
    const char* name;
    std::string input;
    const char* comparison_line;
    int32_t six_way_draw;
    std::string reply;
    bool learns;
  } kCases[] = {
      {"repeat", "привет", "Привет.", 1, "Вы это уже говорили.", false},
      {"not a repeat in another case", "ПРИВЕТ", "Привет.", 1, "Понимаю.", true},
      {"repeat before abuse", "ты гад!", "Ты гад!", 1, "Вы это уже говорили.", false},
      {"abuse", "ты гад!", "", 1, "Давайте без грубостей.", false},
      {"abuse before topic", "я сотру тебя", "", 1, "Давайте без грубостей.", false},
      {"topic hold", "сотру всё", "", 1, kOld, false},
      {"topic with a known question", "сотру всё?", "", 1, "Не надо.", false},
      {"known question", "ну, всё?", "", 1, "Не надо.", false},
      {"long phrase, draw 1", kLong110, "", 1, "Слишком длинно.", false},
      {"long phrase, draw 2", kLong110, "", 2, "Понимаю.", true},
      {"long phrase, draw 3", kLong110, "", 3, "Слишком длинно.", false},
      {"long phrase, draw 4", kLong110, "", 4, "Слишком длинно.", false},
      {"long phrase, draw 5", kLong110, "", 5, "Слишком длинно.", false},
      {"long phrase, draw 6", kLong110, "", 6, "Понимаю.", true},
      {"109 bytes are not long", kLong109, "", 1, "Понимаю.", true},
      {"pools", "хорошо", "", 1, "Понимаю.", true},
  };
  const MemoryDisk initial = disk_;
  for (const auto& c : kCases) {
    disk_ = initial;
    disk_.log().clear();
    Put(kKnowledgeBaseFile, {"Заголовок", "ВСЁ?^Не надо.;"});
    SetPreviousReply(kOld);
    clock_.Set(SeedForSixWayDraw(c.six_way_draw));
    engine_.Answer(W(c.input), W(c.comparison_line), abuse_list_, &state_);
    EXPECT_EQ(state_.current_reply, W(c.reply)) << c.name;
    EXPECT_EQ(AnySave(), c.learns) << c.name;
  }
}

TEST_F(TurnTest, ReplyFilesDrawEveryRowRowZeroIncluded) {
  Put(kRepeatRepliesFile, {"Ноль.", "Один.", "Два."});
  for (int32_t row = 0; row < 3; ++row) {
    clock_.Set(SeedForFirstDraw(3, row));
    Send("опять", "Опять.");
    EXPECT_EQ(state_.current_reply, File(kRepeatRepliesFile)[row]);
  }
  // Reply files are read through the knowledge buffer.
  EXPECT_EQ(engine_.knowledge_buffer(), File(kRepeatRepliesFile));
  Put(kAbuseRepliesFile, {});
  Send("гад!");
  EXPECT_EQ(state_.current_reply, "");
}

TEST_F(TurnTest, FailingReplySourcesKeepTheReply) {
  const struct {
    const char* input;
    const char* comparison_line;
    const char* path;
    bool unreadable;
    const char* message;
  } kCases[] = {
      {"привет", "Привет.", kRepeatRepliesFile, false, "Cannot open file Base\\Povtor.Dat"},
      {"гад!", "", kAbuseRepliesFile, true, "Failed to Load Stream"},
      {"", "", kLongPhraseRepliesFile, false, "Cannot open file Base\\BigString.Dat"},
      {"привет", "", kKnowledgeBaseFile, false, "Cannot open file Base\\Words.Dat"},
      {"привет", "", kStatementPoolFile, true, "Failed to Load Stream"},
      {"привет?", "", kQuestionPoolFile, false, "Cannot open file Base\\W1.Dat"},
  };
  const MemoryDisk initial = disk_;
  for (const auto& c : kCases) {
    disk_ = initial;
    SetPreviousReply("Было.");
    if (c.unreadable) {
      disk_.MakeUnreadable(c.path);
    } else {
      disk_.Remove(c.path);
    }
    clock_.Set(SeedForSixWayDraw(1));
    const std::string input = *c.input ? W(c.input) : kLong110;
    try {
      engine_.Answer(input, W(c.comparison_line), abuse_list_, &state_);
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const FileError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_EQ(state_.current_reply, W("Было.")) << c.path;
    EXPECT_EQ(state_.previous_reply_raw, W("Было.")) << c.path;
    EXPECT_FALSE(AnySave()) << c.path;
  }
}

TEST_F(TurnTest, StateForms) {
  SetPreviousReply("Ну и как?");
  EXPECT_EQ(engine_.Answer(W("ёлки, hello,"), "", abuse_list_, &state_), W("Ёлки, hello."));
  EXPECT_EQ(state_.current_input, W("ЁЛКИ, hello,"));
  EXPECT_EQ(state_.previous_reply_raw, W("Ну и как?"));
  EXPECT_EQ(state_.previous_reply_upper, W("НУ И КАК?"));
  // The question is the learning copy upper-cased; the answer keeps the case.
  EXPECT_EQ(File(kKnowledgeBaseFile).Last(), W("ЁЛКИ, hello.^"));
  EXPECT_EQ(File(kQuestionPoolFile).Last(), W("Ёлки, hello."));
}

TEST_F(TurnTest, AnEmptyInputIsNoTurn) {
  SetPreviousReply("Было.");
  state_.current_input = "X";
  random_.Reseed(99);
  const TurnState before = state_;
  EXPECT_EQ(engine_.Answer("", "", abuse_list_, &state_), "");
  EXPECT_EQ(state_.current_input, before.current_input);
  EXPECT_EQ(state_.current_reply, before.current_reply);
  EXPECT_EQ(state_.previous_reply_upper, before.previous_reply_upper);
  EXPECT_EQ(random_.seed(), 99u);
  EXPECT_TRUE(disk_.log().empty());
}

// An empty reply echoed back through the exchange file is a bare line break:
// it still gets an answer, so that a self-dialogue never stalls, and teaches
// nothing (a question "." would be found in every phrase).
TEST_F(TurnTest, ABareLineBreakIsAnsweredAndTeachesNothing) {
  SetPreviousReply("Было.");
  for (const char* input : {"\r\n", "\r\n\r\n"}) {
    EXPECT_EQ(engine_.Answer(input, "", abuse_list_, &state_), std::string(input) + ".");
    EXPECT_EQ(state_.current_reply, W("Понимаю."));
  }
  EXPECT_EQ(File(kKnowledgeBaseFile), Rows({"Заголовок"}));
  EXPECT_EQ(File(kStatementPoolFile), Rows({"Понимаю."}));
  EXPECT_EQ(File(kQuestionPoolFile), Rows({"Что вы имеете в виду?"}));
}

// The echo file holds the reply and CR LF, so the phrase ends with the line
// break and ".": every decision sees it so, and only what is stored is one
// line. An echo is thus never held by a pool nor known as a question, and is
// learned at every turn, as a phrase typed without its end mark is.
TEST_F(TurnTest, TheSelfDialogueEchoDecidesOnItsLineBreakAndIsStoredOnOneLine) {
  const struct {
    const char* name;
    const char* previous_reply;
    const char* echo;
    const char* shown;  // the formatted phrase, as the view shows it
    std::vector<std::string_view> words_before, w1_before, w2_before;
    std::vector<std::string_view> words_after, w1_after, w2_after;
  } kCases[] = {
      {"a statement",
       "Здравствуй.",
       "привет!\r\n",
       "Привет!\r\n.",
       {"Заголовок"},
       {"Что вы имеете в виду?"},
       {"Понимаю."},
       {"Заголовок", "ПРИВЕТ!^"},
       {"Что вы имеете в виду?"},
       {"Понимаю.", "Привет!"}},
      {"the same statement again: held by no row, known as no question",
       "Понимаю.",
       "привет!\r\n",
       "Привет!\r\n.",
       {"Заголовок", "ПРИВЕТ!^"},
       {"Что вы имеете в виду?"},
       {"Понимаю.", "Привет!"},
       {"Заголовок", "ПРИВЕТ!^", "ПРИВЕТ!^"},
       {"Что вы имеете в виду?"},
       {"Понимаю.", "Привет!", "Привет!"}},
      {"a question: drawn from the statements, learned and answering the previous reply",
       "Ну?",
       "Что?\r\n",
       "Что?\r\n.",
       {"Заголовок", "ЧТО?^", "НУ?^"},
       {"Что вы имеете в виду?"},
       {"Понимаю."},
       {"Заголовок", "ЧТО?^", "ЧТО?^", "НУ?^Что?;"},
       {"Что вы имеете в виду?", "Что?"},
       {"Понимаю."}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Put(kKnowledgeBaseFile, c.words_before);
    Put(kQuestionPoolFile, c.w1_before);
    Put(kStatementPoolFile, c.w2_before);
    SetPreviousReply(c.previous_reply);
    EXPECT_EQ(engine_.Answer(W(c.echo), "", abuse_list_, &state_), W(c.shown));
    // Drawn from the statement pool, never from the question pool.
    const LineList statements = Rows(c.w2_before);
    EXPECT_NE(std::find(statements.begin(), statements.end(), state_.current_reply),
              statements.end());
    EXPECT_EQ(File(kKnowledgeBaseFile), Rows(c.words_after));
    EXPECT_EQ(File(kQuestionPoolFile), Rows(c.w1_after));
    EXPECT_EQ(File(kStatementPoolFile), Rows(c.w2_after));
  }
}

TEST_F(TurnTest, FirstTurnOfARun) {
  // No repeat, no previous reply: the pool answers, nothing is learned.
  EXPECT_EQ(Send("привет"), W("Привет."));
  EXPECT_EQ(state_.current_reply, W("Понимаю."));
  EXPECT_FALSE(AnySave());
  // A topic hold on the first turn says nothing.
  TurnState fresh;
  engine_.Answer(W("люблю"), "", abuse_list_, &fresh);
  EXPECT_EQ(fresh.current_reply, "");
}

// What a user says after the computer's phrase X is what the computer may
// say the next time someone says X.
TEST_F(TurnTest, WhatFollowsAPhraseAnswersIt) {
  SetPreviousReply("Понимаю.");
  Send("что нового?");  // a question the knowledge base does not know yet
  SetPreviousReply("Что нового?");
  Send("ничего особенного");
  SetPreviousReply("");
  Send("что нового?");
  EXPECT_EQ(state_.current_reply, W("Ничего особенного."));
  EXPECT_EQ(File(kKnowledgeBaseFile),
            Rows({"Заголовок", "НИЧЕГО ОСОБЕННОГО.^", "ЧТО НОВОГО?^Ничего особенного.;"}));
}

TEST(FarewellTest, WholeInputEqualsARow) {
  EXPECT_TRUE(ReplyEngine::IsFarewell(W("ПОКА")));
  EXPECT_TRUE(ReplyEngine::IsFarewell(W("ДО СВИДАНИЯ!")));
  EXPECT_FALSE(ReplyEngine::IsFarewell(W("ПОКА?")));
  EXPECT_FALSE(ReplyEngine::IsFarewell(W("ПОКА\r\n")));
  EXPECT_FALSE(ReplyEngine::IsFarewell(""));
}

}  // namespace
}  // namespace besedka
