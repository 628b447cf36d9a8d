// Bad input of every other kind: whatever bytes come down the terminal pipe,
// knowledge-base rows that break the row form, and the self-dialogue
// exchange. Every line gets a reply or a reason, and nothing is lost.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "conversation/conversation.h"
#include "conversation/error_report.h"
#include "platform/clock.h"
#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/random.h"
#include "reliability/cli_program.h"
#include "reliability/data_check.h"
#include "selfdialogue/self_dialogue.h"
#include "store/real_disk.h"
#include "testing/fake_clock.h"
#include "testing/recording_error_sink.h"
#include "testing/temp_data_folder.h"
#include "testing/text.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

const std::string kNotUtf8 = "Line not sent: it is not UTF-8 text.";
const std::string kTooLong = "Line not sent: the input field holds at most 255 characters.";

// No row of any data file holds a control character (below 0x20, DEL, or
// 0x98 for U+0098) or a line break, which no phrase let in may carry.
void ExpectNoControlBytes(const TempDataFolder& folder) {
  for (const std::string_view name : kDataFileNames) {
    FileRows rows;
    ASSERT_EQ(LoadRows(folder.Read("Base/" + std::string(name)), &rows), "") << name;
    for (const std::string& row : rows) {
      EXPECT_TRUE(std::none_of(row.begin(), row.end(), [](char c) {
        const unsigned char code = static_cast<unsigned char>(c);
        return code < 0x20 || code == 0x7F || code == 0x98;
      })) << name;
    }
  }
}

TEST(TerminalInputTest, EveryByteValueGetsAReplyOrAReason) {
  TempDataFolder folder;
  folder.Fill(20);
  // "x", one byte, "y": all 256 values but the line break itself.
  std::string input;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == '\n') continue;
    input += std::string("x") + static_cast<char>(byte) + "y\n";
  }
  const CliRun run = RunCli(folder.path(), input);
  ASSERT_FALSE(run.hung);
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> reasons = LinesOf(run.err);
  // One line out for each line in; a refused one is empty.
  ASSERT_EQ(run.out.size(), 255u);
  EXPECT_EQ(static_cast<size_t>(std::count(run.out.begin(), run.out.end(), "")), reasons.size());
  // A lone byte from 0x80 up is no UTF-8; the control characters are named
  // (a tab or a lone CR becomes a blank, as when pasted into the window).
  EXPECT_EQ(std::count(reasons.begin(), reasons.end(), kNotUtf8), 128);
  for (int byte : {0x00, 0x01, 0x1B, 0x1F, 0x7F}) {
    char code[8];
    std::snprintf(code, sizeof code, "U+%04X", byte);
    EXPECT_EQ(std::count(reasons.begin(), reasons.end(),
                         "Line not sent: the control character " + std::string(code) +
                             " cannot go into the input field."),
              1)
        << code;
  }
  ExpectNoControlBytes(folder);
}

// Endless input without a line break (`besedka-cli < /dev/zero`) is refused
// as one line too long, in bounded memory: 512 MB of it pass through a
// program allowed 256 MB of address space.
TEST(TerminalInputTest, ALineWithoutEndNeverFillsTheMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit";
#else
  TempDataFolder folder;
  folder.Fill(20);
  ChildLimits limits;
  limits.address_space = size_t{256} << 20;
  ChildProcess cli({CliProgram()}, folder.path(), limits);
  const std::string chunk(size_t{1} << 20, 'a');
  for (int i = 0; i < 512; ++i) ASSERT_TRUE(cli.Write(chunk)) << "after " << i << " MB";
  ASSERT_TRUE(cli.Write("\nпривет!\n"));
  cli.CloseInput();
  const int status = cli.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(cli.err(), kTooLong + "\n");
  // One line out per line in: the refused one's is empty.
  const std::vector<std::string> out = LinesOf(cli.out());
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], "");
  EXPECT_NE(out[1], "");
#endif
}

TEST(TerminalInputTest, InvalidUtf8AndLongLinesAreRefused) {
  TempDataFolder folder;
  folder.Fill(20);
  const std::string cyrillic_255 = [] {
    std::string text;
    for (int i = 0; i < 255; ++i) text += "ж";
    return text;
  }();
  struct Line {
    std::string text;
    std::string reason;  // "" when it is sent
  };
  const Line lines[] = {
      {"\xC0\xAF", kNotUtf8},              // an overlong "/"
      {"\xED\xA0\x80", kNotUtf8},          // a surrogate
      {"привет \xD0", kNotUtf8},           // cut inside a character
      {"\xF4\x90\x80\x80", kNotUtf8},      // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", kNotUtf8},  // five bytes
      {"\xEF\xBB\xBFпривет", ""},          // a byte-order mark is dropped
      {"смайлик 😀", "Line not sent: Windows-1251 has no character «😀» (U+1F600)."},
      {cyrillic_255, ""},  // as long as the input field takes
      {cyrillic_255 + "ж", kTooLong},
      {std::string(1'000'000, 'a'), kTooLong},
      {"последняя строка без перевода", ""},
  };
  std::string input;
  size_t sent = 0;
  std::string reasons;
  for (const Line& line : lines) {
    input += line.text + (&line == std::end(lines) - 1 ? "" : "\r\n");
    sent += line.reason.empty();
    if (!line.reason.empty()) reasons += line.reason + "\n";
  }
  const CliRun run = RunCli(folder.path(), input);
  ASSERT_FALSE(run.hung);
  EXPECT_EQ(run.status, 0);
  // One line out for each line in; a refused one is empty.
  ASSERT_EQ(run.out.size(), std::size(lines));
  EXPECT_EQ(static_cast<size_t>(std::count(run.out.begin(), run.out.end(), "")),
            std::size(lines) - sent);
  EXPECT_EQ(run.err, reasons);
  ExpectNoControlBytes(folder);
}

// besedka-cli at a terminal (the line editor), typed at line by line.
class TerminalSession {
 public:
  explicit TerminalSession(const std::string& working_dir) {
    pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (chdir(working_dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      const std::string program = CliProgram();
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TerminalSession() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }

  // Types `keys` and waits for the next prompt; false when none comes.
  bool Type(const std::string& keys) {
    if (write(fd_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return false;
    return WaitForPrompt(++prompts_);
  }
  bool WaitForPrompt(size_t count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Count(screen_, "USER: ") < count) {
      if (std::chrono::steady_clock::now() > deadline || !Read(100)) return false;
    }
    prompts_ = count;
    return true;
  }
  // Types `keys` and waits for the program to end; its wait status.
  int TypeAndWait(const std::string& keys) {
    if (write(fd_, keys.data(), keys.size()) < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && Read(100)) {
    }
    // The terminal closes a moment before the program can be waited for.
    int status = -1;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      usleep(1000);
    }
    pid_ = -1;
    return status;
  }
  const std::string& screen() const { return screen_; }

 private:
  static size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
      ++count;
    }
    return count;
  }
  // False once the terminal is closed (the program has ended).
  bool Read(int timeout_ms) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, timeout_ms) <= 0) return true;
    char chunk[4096];
    const ssize_t got = read(fd_, chunk, sizeof chunk);
    if (got <= 0) return false;
    screen_.append(chunk, static_cast<size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  size_t prompts_ = 1;
  std::string screen_;
};

// Every byte that is no terminal command (control characters edit the line
// or signal the program, as at any prompt) gets the prompt back: a reply or
// a reason, never a crash or a stuck editor.
TEST(TerminalInputTest, LineEditorTakesEveryOtherByte) {
  TempDataFolder folder;
  folder.Fill(20);
  TerminalSession terminal(folder.path());
  ASSERT_TRUE(terminal.WaitForPrompt());
  std::vector<int> bytes = {'\t'};
  for (int byte = 0x20; byte < 0x100; ++byte) bytes.push_back(byte);
  for (int byte : bytes) {
    ASSERT_TRUE(terminal.Type(std::string("x") + static_cast<char>(byte) + "y\r")) << byte;
  }
  ASSERT_TRUE(terminal.Type(std::string(1000, 'a') + "\r"));
  const int status = terminal.TypeAndWait("/exit\r");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(terminal.screen().find(kTooLong), std::string::npos);
  FileRows log;
  ASSERT_EQ(LoadRows(folder.Read("Base/Log.Tavrin"), &log), "");
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string(53, '=')), 1);
  ExpectNoControlBytes(folder);
}

// A line of 64 MB: refused like any line over 255 characters, and read in a
// time that grows with its length (with its square, it took minutes).
TEST(TerminalInputTest, HugeLineIsRefused) {
  TempDataFolder folder;
  folder.Fill(20);
  const CliRun run = RunCli(folder.path(), std::string(64'000'000, 'a') + "\nда\n",
                            {.timeout = std::chrono::seconds(20)});
  ASSERT_FALSE(run.hung);
  EXPECT_EQ(run.err, kTooLong + "\n");
  ASSERT_EQ(run.out.size(), 2u);
  EXPECT_EQ(run.out[0], "");
}

// Rows that break the form question "^" answer ";": the lookup passes over
// those without an answer closed by ";" and never reads past a row's end.
TEST(MalformedRowsTest, LookupAnswersWhatTheRowsHoldAndLosesNothing) {
  TempDataFolder folder;
  folder.Fill(0);
  folder.Write("Base/W2.Dat", W("Ясно.\r\n"));
  const std::vector<std::string> rows = {
      "Заголовок",
      "ПЕРВЫЙ ВОПРОС",                   // no "^"
      "ВТОРОЙ ВОПРОС.^Ответ без конца",  // the answer is not closed
      "ТРЕТИЙ ВОПРОС.^;Б.;",             // an empty answer
      "ЧЕТВ;ЁРТЫЙ.^Ответ4.;",            // ";" in the question
      "ПЯТЫЙ^ВОПРОС.^Ответ5.;",          // "^" in the question
      "^ШЕСТОЙ.^Ответ6.;",               // "^" first: part of the question
      "СЕДЬМОЙ.^;;;",                    // nothing but empty answers
      "",
      "^",
      ";;;;",
  };
  std::string words;
  for (const std::string& row : rows) words += W(row) + "\r\n";
  folder.Write("Base/Words.Dat", words);

  struct Turn {
    const char* typed;
    std::set<std::string> replies;  // UTF-8
  };
  const Turn turns[] = {
      {"второй вопрос.", {"Ясно."}},
      {"первый вопрос", {"Ясно."}},
      // N = 2: the empty answer runs on to the next ";".
      {"третий вопрос.", {";Б.", "Б."}},
      {"четв;ёртый.", {"Ответ4.", "ЁРТЫЙ.^Ответ4."}},
      {"пятый", {"ВОПРОС.^Ответ5."}},
      // A phrase can no longer hold "^", so nothing typed reaches the sixth
      // row; the line is refused, and the row stays.
      {"^шестой.", {""}},
      {"седьмой.", {";"}},
  };
  std::string input;
  for (const Turn& turn : turns) input += std::string(turn.typed) + "\n";
  const CliRun run = RunCli(folder.path(), input);
  ASSERT_FALSE(run.hung);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "Line not sent: «^» cannot go into a phrase, as it separates a question from its "
            "answers in the knowledge base.\n");
  ASSERT_EQ(run.out.size(), std::size(turns));
  for (size_t i = 0; i < std::size(turns); ++i) {
    EXPECT_TRUE(turns[i].replies.count(run.out[i])) << turns[i].typed << " -> " << run.out[i];
  }
  // The second phrase was learned as a new row (the first turn of a run
  // learns nothing); every row stays.
  FileRows after;
  ASSERT_EQ(CheckWholeSave(folder.Read("Base/Words.Dat"), &after), "");
  for (const std::string& row : rows) {
    EXPECT_TRUE(std::count(after.begin(), after.end(), W(row))) << row;
  }
  EXPECT_EQ(after.size(), rows.size() + 1);
}

// The conversation on the real disk: failing saves and the self-dialogue
// exchange.
class ConversationOnDiskTest : public ::testing::Test {
 protected:
  ConversationOnDiskTest()
      : disk_(folder_.path()),
        conversation_(&disk_, &clock_, &random_),
        self_dialogue_(&conversation_, &disk_, &errors_) {
    folder_.Fill(20);
    self_dialogue_.SwitchToCpuCpu();
  }

  // Sends `utf8_text` (in the Cpu\Cpu mode the exchange text is sent
  // instead); the error, or "".
  std::string SendError(const std::string& utf8_text = "") {
    try {
      self_dialogue_.Send(W(utf8_text));
    } catch (const FileError& error) {
      return error.what();
    }
    return "";
  }

  TempDataFolder folder_;
  RealDisk disk_;
  FakeClock clock_;
  Random random_;
  Conversation conversation_;
  RecordingErrorSink errors_;
  SelfDialogue self_dialogue_;
};

// A save that fails at any of its steps, as on a failing or full disk:
// the turn stops with the error, the file keeps every byte, no temporary
// file stays, and the next turn learns as if nothing had happened.
TEST_F(ConversationOnDiskTest, SaveFailingAtEachStepLeavesTheOldFile) {
  self_dialogue_.SwitchToCpuUser();
  folder_.Write("Base/W2.Dat", W("Ясно.\r\n"));
  ASSERT_EQ(SendError("привет мир"), "");  // the first turn learns nothing
  for (WriteStep step :
       {WriteStep::kOpen, WriteStep::kWrite, WriteStep::kFlush, WriteStep::kRename}) {
    const auto before = folder_.Snapshot();
    InjectWriteFailureForTesting(step);
    const std::string error = SendError("нечто новое");
    InjectWriteFailureForTesting(WriteStep::kNone);
    EXPECT_EQ(error, "Cannot create file Base\\W2.Dat") << static_cast<int>(step);
    EXPECT_EQ(folder_.Snapshot(), before) << static_cast<int>(step);
  }
  ASSERT_EQ(SendError("нечто новое"), "");
  FileRows pool, words;
  ASSERT_EQ(CheckWholeSave(folder_.Read("Base/W2.Dat"), &pool), "");
  EXPECT_EQ(pool, (FileRows{W("Ясно."), W("Нечто новое.")}));
  ASSERT_EQ(CheckWholeSave(folder_.Read("Base/Words.Dat"), &words), "");
  EXPECT_EQ(words.back(), W("НЕЧТО НОВОЕ.^"));
}

// A phrase read from an exchange file holds line breaks; a row cannot, so
// it is learned on one line and the knowledge base keeps its form.
TEST_F(ConversationOnDiskTest, LineBreaksInAPhraseNeverReachARow) {
  fs::create_directory(folder_.PathOf("D"));
  FileRows before;
  ASSERT_EQ(LoadRows(folder_.Read("Base/Words.Dat"), &before), "");
  for (const char* text : {"первая\r\n", "вторая строка\r\nи третья\r\n", "\r\nчетвёртая\n\r"}) {
    conversation_.SetSelfDialogueText(W(text));
    EXPECT_EQ(SendError(), "");
  }
  FileRows rows;
  ASSERT_EQ(CheckWholeSave(folder_.Read("Base/Words.Dat"), &rows), "");
  for (const std::string& row : before) EXPECT_TRUE(std::count(rows.begin(), rows.end(), row));
  EXPECT_TRUE(std::count(rows.begin(), rows.end(), W("ВТОРАЯ СТРОКА И ТРЕТЬЯ.^")));
  ExpectNoControlBytes(folder_);
  EXPECT_EQ(folder_.Read("D/Txt.Dat"), conversation_.state().current_reply + "\r\n");
}

// An exchange file that cannot be written: the error names the path as
// given, and whatever stood there stays as it was.
TEST_F(ConversationOnDiskTest, UnwritableExchangeFileIsLeftAsItWas) {
  conversation_.SetSelfDialogueText(W("привет\r\n"));
  // No folder D at all.
  EXPECT_EQ(SendError(), "Cannot create file D:\\Txt.Dat");
  EXPECT_FALSE(folder_.Exists("D"));
  // A folder in the file's place.
  fs::create_directories(folder_.PathOf("D/Txt.Dat"));
  EXPECT_EQ(SendError(), "Cannot create file D:\\Txt.Dat");
  EXPECT_TRUE(fs::is_directory(folder_.PathOf("D/Txt.Dat")));
  // A read-only file.
  fs::remove(folder_.PathOf("D/Txt.Dat"));
  folder_.Write("D/Txt.Dat", W("Старая реплика.\r\n"));
  chmod(folder_.PathOf("D/Txt.Dat").c_str(), 0444);
  EXPECT_EQ(SendError(), "Cannot create file D:\\Txt.Dat");
  EXPECT_EQ(folder_.Read("D/Txt.Dat"), W("Старая реплика.\r\n"));
  EXPECT_EQ(std::count_if(fs::directory_iterator(folder_.PathOf("D")), fs::directory_iterator(),
                          [](const auto&) { return true; }),
            1);
}

}  // namespace
}  // namespace besedka
