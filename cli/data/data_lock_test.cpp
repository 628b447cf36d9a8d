// besedka-data on a folder where besedka-cli is talking at the same time:
// each sees what the other wrote, and the folder lock keeps either from
// writing an old copy of a file over what the other saved.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>

#include "cli/data/data_care_fixture.h"
#include "testing/child_process.h"

namespace besedka {
namespace {

#ifdef BESEDKA_CLI

// besedka-cli running in a folder, its standard input and output piped to
// the test.
class Conversation {
 public:
  explicit Conversation(const fs::path& dir) : cli_({BESEDKA_CLI}, dir.string()) {}

  void Say(const std::string& line) { ASSERT_TRUE(cli_.Write(line + "\n")); }
  // All the rest of its input at once; it reads it at its own pace.
  void SayAllAndEnd(const std::string& text) {
    ASSERT_TRUE(cli_.Write(text));
    cli_.CloseInput();
  }

  // The next line of its output, without the line break; "" at the end.
  std::string Hear() { return cli_.ReadLine(std::chrono::seconds(60)).value_or(""); }

  // Its exit status, once it has ended.
  int Wait() {
    const int status = cli_.Wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  ChildProcess cli_;
};

class LockTest : public DataCareTest {
 protected:
  void SetUp() override {
    DataCareTest::SetUp();
    folder_.CopyBase(BESEDKA_STARTER_DATA);
  }

  // The rows of the knowledge base whose question is `question` (UTF-8).
  size_t RowsAsking(const std::vector<std::string>& rows, const std::string& question) {
    size_t count = 0;
    for (size_t i = 1; i < rows.size(); ++i) count += rows[i].starts_with(question + "^");
    return count;
  }
};

// A holder that never lets go (stopped, as by Ctrl+Z): a waiter says who
// holds the lock, a signal ends it at once, --wait gives up; nothing changes.
TEST_F(LockTest, AWaiterForAStoppedHolderSaysWhoAndCanBeEnded) {
  Put("lesson.txt", {"Как дела?", "Хорошо."}, false);
  ChildProcess holder({"flock", "Base", "sh", "-c", "echo held; exec sleep 600"}, dir_.string());
  ASSERT_EQ(holder.ReadLine(std::chrono::seconds(60)), "held");
  holder.Signal(SIGSTOP);
  const auto before = Snapshot(dir_ / "Base");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int signal;  // sent once it waits; 0: none
  };
  const std::string data = BESEDKA_DATA, cli = BESEDKA_CLI;
  for (const Case& c :
       {Case{"teach, SIGTERM", {data, "teach", "--quiet", "lesson.txt"}, SIGTERM},
        Case{"besedka-cli, SIGINT", {cli}, SIGINT}, Case{"besedka-cli, SIGHUP", {cli}, SIGHUP},
        Case{"teach --wait 1", {data, "--wait", "1", "teach", "lesson.txt"}, 0}}) {
    ChildProcess waiter(c.args, dir_.string());
    if (c.args[0] == cli) {
      ASSERT_TRUE(waiter.Write("Привет\n")) << c.name;
    }
    ASSERT_TRUE(waiter.WaitForError("locked by PID", std::chrono::seconds(60))) << c.name;
    EXPECT_NE(waiter.err().find("(flock)"), std::string::npos) << c.name << waiter.err();
    if (c.signal != 0) waiter.Signal(c.signal);
    const int status = waiter.Wait(std::chrono::seconds(60));
    EXPECT_FALSE(waiter.hung()) << c.name;
    // Killed by the signal, or ended by it with a failure status.
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << c.name;
    if (c.signal == 0) {
      ASSERT_TRUE(WIFEXITED(status)) << c.name;
      EXPECT_EQ(WEXITSTATUS(status), 1) << c.name;
      EXPECT_NE(waiter.err().find("Gave up waiting"), std::string::npos) << waiter.err();
    }
    EXPECT_EQ(Snapshot(dir_ / "Base"), before) << c.name;
  }
  holder.Signal(SIGCONT);
  holder.Kill();
}

TEST_F(LockTest, ACommandBetweenTurnsIsSeenAndKept) {
  Put("other.txt",
      {"=== Base/Words.Dat ===", "header", "ВОПРОС НОМЕР 1.^Ответ один.;", "=== end ==="}, false);
  Conversation cli(dir_);
  cli.Say("проверка номер один");
  EXPECT_NE(cli.Hear(), "");

  // While it waits for the next phrase: one lesson forgotten, others merged.
  const Result forget = Data({"forget-row", "1", "ПРИВЕТ!"});
  EXPECT_EQ(forget.status, 0) << forget.err;
  const Result merge = Data({"merge", "other.txt"});
  EXPECT_EQ(merge.status, 0) << merge.err;

  // The next turn reads the merged row: its only answer is the reply.
  cli.Say("вопрос номер 1.");
  EXPECT_EQ(cli.Hear(), "Ответ один.");
  cli.Say("проверка номер два");
  EXPECT_NE(cli.Hear(), "");
  cli.Say("/exit");
  EXPECT_EQ(cli.Wait(), 0);

  // Nothing of either is lost: the conversation wrote no old copy back.
  const std::vector<std::string> rows = Rows("Base/Words.Dat");
  EXPECT_EQ(RowsAsking(rows, "ПРИВЕТ!"), 0u);
  EXPECT_EQ(RowsAsking(rows, "ВОПРОС НОМЕР 1."), 1u);
  // (The first turn of a run learns nothing: there is no previous reply.)
  EXPECT_EQ(RowsAsking(rows, "ПРОВЕРКА НОМЕР ДВА."), 1u);
}

TEST_F(LockTest, MergesDuringAConversationLoseNothingOfEither) {
  // Many turns, each a read-modify-write of the knowledge base and a pool,
  // and at the same time many merges, each one of the knowledge base and W2.
  constexpr int kTurns = 80;
  constexpr int kMerges = 30;
  std::string input;
  for (int i = 0; i < kTurns; ++i) input += "проверка номер " + std::to_string(i) + "\n";
  input += "/exit\n";
  for (int i = 0; i < kMerges; ++i) {
    const std::string n = std::to_string(i);
    Put("other" + n + ".txt",
        {"=== Base/Words.Dat ===", "header", "ВОПРОС НОМЕР " + n + ".^Ответ " + n + ".;",
         "=== Base/W2.Dat ===", "Слияние " + n + ".", "=== end ==="},
        false);
  }
  Conversation cli(dir_);
  cli.SayAllAndEnd(input);
  for (int i = 0; i < kMerges; ++i) {
    const Result merge = Data({"merge", "other" + std::to_string(i) + ".txt"});
    EXPECT_EQ(merge.status, 0) << merge.err;
  }
  int replies = 0;
  while (!cli.Hear().empty()) ++replies;
  EXPECT_EQ(cli.Wait(), 0);
  EXPECT_EQ(replies, kTurns);

  const std::vector<std::string> rows = Rows("Base/Words.Dat");
  // The first turn of a run learns nothing: there is no previous reply.
  for (int i = 1; i < kTurns; ++i) {
    EXPECT_EQ(RowsAsking(rows, "ПРОВЕРКА НОМЕР " + std::to_string(i) + "."), 1u) << i;
  }
  const std::vector<std::string> w2 = Rows("Base/W2.Dat");
  for (int i = 0; i < kMerges; ++i) {
    EXPECT_EQ(RowsAsking(rows, "ВОПРОС НОМЕР " + std::to_string(i) + "."), 1u) << i;
    EXPECT_EQ(std::count(w2.begin(), w2.end(), "Слияние " + std::to_string(i) + "."), 1) << i;
  }
  // The pool learning of the conversation: every phrase after the first went
  // into one pool or the other.
  const std::vector<std::string> w1 = Rows("Base/W1.Dat");
  for (int i = 1; i < kTurns; ++i) {
    const std::string phrase = "Проверка номер " + std::to_string(i) + ".";
    EXPECT_EQ(std::count(w1.begin(), w1.end(), phrase) + std::count(w2.begin(), w2.end(), phrase),
              1)
        << phrase;
  }
}

#else

TEST(LockTest, NeedsBesedkaCli) { GTEST_SKIP() << "besedka-cli is not built"; }

#endif

}  // namespace
}  // namespace besedka
