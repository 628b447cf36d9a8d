// The exchange file on the real file system: working folders made from the
// starter data, files written as other programs write them, two programs
// talking through each other's files, and the shell commands of the README.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "conversation/conversation.h"
#include "conversation/error_report.h"
#include "engine/text.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/random.h"
#include "selfdialogue/self_dialogue.h"
#include "store/real_disk.h"
#include "testing/child_process.h"
#include "testing/fake_clock.h"
#include "testing/recording_error_sink.h"
#include "testing/temp_data_folder.h"
#include "testing/text.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

// A turn's input as the engine keeps it: its Russian letters upper-cased,
// every other byte (line breaks included) as it came.
std::string Upper(std::string text) {
  UpperCase(&text);
  return text;
}

struct FakeEditor : EditorFields {
  std::string PathField() const override { return path; }
  int IntervalField() const override { return kDefaultIntervalMs; }
  std::string path = kDefaultExchangePath;
};

// One running program: a working folder holding Base/ (the starter data) and
// the exchange folder D/, and the conversation in the Cpu\Cpu mode.
class Instance {
 public:
  Instance() {
    folder.CopyBase(BESEDKA_STARTER_DATA);
    fs::create_directory(dir + "/D");
    disk = std::make_unique<RealDisk>(dir);
    conversation = std::make_unique<Conversation>(disk.get(), &clock, &random);
    self_dialogue = std::make_unique<SelfDialogue>(conversation.get(), disk.get(), &errors);
    self_dialogue->set_editor(&editor);
    self_dialogue->SwitchToCpuCpu();
  }

  // An automatic tick; `inputs` gets the turn's input as the engine took it
  // (upper-cased: see Upper). Returns whether a turn was shown.
  bool Tick() {
    clock.Advance(1000);
    const size_t lines = conversation->transcript().Count();
    self_dialogue->AutomaticTurn("");
    const bool shown = conversation->transcript().Count() > lines;
    if (shown) inputs.push_back(conversation->state().current_input);
    return shown;
  }
  std::string Read(const std::string& name) const { return folder.Read(name); }
  void Write(const std::string& name, const std::string& bytes) const { folder.Write(name, bytes); }
  // Runs `command` with sh in the working folder; returns its output.
  std::string Shell(const std::string& command) const {
    const ProgramRun run = RunProgram(dir, {"/bin/sh", "-c", command}, "");
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    return run.out;
  }
  const std::string& reply() { return conversation->state().current_reply; }

  TempDataFolder folder;
  const std::string dir = folder.path();
  FakeClock clock;
  Random random;
  RecordingErrorSink errors;
  FakeEditor editor;
  std::unique_ptr<RealDisk> disk;
  std::unique_ptr<Conversation> conversation;
  std::unique_ptr<SelfDialogue> self_dialogue;
  std::vector<std::string> inputs;
};

TEST(ExchangeFileTest, FilesOfOtherProgramsBecomeTheInputWithCrLfLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string input;  // the buffer's text, or the message when `error`
    bool error = false;
  };
  const std::vector<Case> cases = {
      {"the program's own echo", W("Привет!\r\n"), W("Привет!\r\n")},
      {"LF", "a\nb\n", "a\r\nb\r\n"},
      {"lone CR, no final break", "a\rb", "a\r\nb"},
      {"empty lines kept", "a\r\n\r\n\nb\r", "a\r\n\r\n\r\nb\r\n"},
      {"only a line break", "\n", "\r\n"},
      {"empty", "", ""},
      {"UTF-8 from a Linux editor", "как дела?\n", W("как дела?\r\n")},
      {"Windows-1251 bytes kept", "\xCA\xE0\xEA\xA8\x98", "\xCA\xE0\xEA\xA8\x98"},
      {"RTF", "{\\rtf1\\ansi a\\par b\\par}", "a\r\nb\r\n"},
      {"the largest", std::string(kMaxExchangeBytes, 'a'), std::string(kMaxExchangeBytes, 'a')},
      {"NUL bytes", std::string("a\0b\r\n", 5), "Failed to Load Stream", true},
      {"huge", std::string(kMaxExchangeBytes + 1, 'a'),
       "Cannot open file D:\\Txt.Dat: the file is too large", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Instance program;
    program.Write("D/Txt.Dat", test.bytes);
    // In the Cpu\User mode the tick loads the file and sends the empty
    // field, which is no turn: the buffer keeps what a Cpu\Cpu send takes.
    program.self_dialogue->SwitchToCpuUser();
    const std::string built_in_list = program.conversation->SelfDialogueText();
    program.self_dialogue->AutomaticTurn("");
    if (test.error) {
      EXPECT_EQ(program.errors.messages, std::vector<std::string>{test.input});
      EXPECT_EQ(program.conversation->SelfDialogueText(), built_in_list);
    } else {
      EXPECT_TRUE(program.errors.messages.empty());
      EXPECT_EQ(program.conversation->SelfDialogueText(), test.input);
    }
  }
}

TEST(ExchangeFileTest, AReadPathThatIsNoFileIsReportedAsNotOpened) {
  Instance no_file;
  Instance folder;
  fs::create_directory(folder.dir + "/D/Txt.Dat");
  Instance no_folder;
  fs::remove(no_folder.dir + "/D");
  for (Instance* program : {&no_file, &folder, &no_folder}) {
    program->Tick();
    EXPECT_EQ(program->errors.messages, std::vector<std::string>{"Cannot open file D:\\Txt.Dat"});
    EXPECT_TRUE(program->inputs.empty());
  }
}

TEST(ExchangeFileTest, ATargetThatCannotBeWrittenIsReportedAndLeftAsItWas) {
  const std::vector<std::string> paths = {
      "D:\\",            // the exchange folder itself
      "D:\\Sub",         // a folder below it
      "Q:\\Txt.Dat",     // no such folder
      "D:\\Locked.Dat",  // a file its owner made read-only
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Instance program;
    program.Write("D/Txt.Dat", "привет!\n");
    fs::create_directory(program.dir + "/D/Sub");
    program.Write("D/Locked.Dat", "old\r\n");
    chmod((program.dir + "/D/Locked.Dat").c_str(), 0444);
    program.editor.path = path;

    EXPECT_TRUE(program.Tick());
    EXPECT_EQ(program.errors.messages, std::vector<std::string>{"Cannot create file " + path});
    EXPECT_EQ(program.conversation->state().previous_reply_raw, "");
    EXPECT_EQ(program.Read("D/Txt.Dat"), "привет!\n");
    EXPECT_EQ(program.Read("D/Locked.Dat"), "old\r\n");
    EXPECT_TRUE(fs::is_directory(program.dir + "/D/Sub"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(program.dir + "/D")) {
      left.push_back(entry.path().filename());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Locked.Dat", "Sub", "Txt.Dat"}));
  }
}

TEST(ExchangeFileTest, NoSpellingOfADataFileTakesTheReply) {
  Instance program;
  program.Write("D/Txt.Dat", "привет!\n");
  fs::create_symlink("../Base/W2.Dat", program.dir + "/D/Link.Dat");
  const std::string pool = program.Read("Base/W2.Dat");
  for (const std::string& path : {program.dir + "/Base/W2.Dat", program.dir + "/D/../Base/W2.Dat",
                                  std::string("D:\\Link.Dat")}) {
    SCOPED_TRACE(path);
    program.errors.messages.clear();
    program.self_dialogue->TimerDisabled();
    program.editor.path = path;
    EXPECT_TRUE(program.Tick());
    EXPECT_EQ(program.errors.messages, std::vector<std::string>{"Cannot create file " + path});
    EXPECT_EQ(program.Read("Base/W2.Dat"), pool);
  }
}

TEST(ExchangeFileTest, TwoProgramsConverseThroughEachOthersFiles) {
  Instance a;
  Instance b;
  b.clock.Set(500);  // their draws differ
  a.editor.path = b.dir + "/D/Txt.Dat";
  b.editor.path = a.dir + "/D/Txt.Dat";
  a.Write("D/Txt.Dat", W("Как дела?\r\n"));

  for (int round = 0; round < 8; ++round) {
    for (auto [self, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
      const std::string waiting = self->Read("D/Txt.Dat");
      ASSERT_TRUE(self->Tick());
      // The input was exactly what the other side wrote; the reply, plus
      // CR LF, is now the other side's next input.
      EXPECT_EQ(self->inputs.back(), Upper(waiting));
      EXPECT_EQ(other->Read("D/Txt.Dat"), self->reply() + "\r\n");
      EXPECT_EQ(self->Read("D/Txt.Dat"), waiting);
    }
  }
  EXPECT_TRUE(a.errors.messages.empty());
  EXPECT_TRUE(b.errors.messages.empty());
}

TEST(ExchangeFileTest, AShellLoopWritingTheFileGetsAnswers) {
  // The README's loop, one command at a time, against a program whose
  // editor sends replies to D:\Reply.Dat:
  //   while read -r p; do rm -f D/Reply.Dat; echo "$p" > D/Txt.Dat
  //     until [ -s D/Reply.Dat ]; do sleep 0.2; done; : > D/Txt.Dat
  //     iconv -f CP1251 D/Reply.Dat; done
  // (with "-t UTF-8" here: a test may run without a UTF-8 locale).
  Instance program;
  program.editor.path = "D:\\Reply.Dat";
  program.Tick();  // nothing written yet
  EXPECT_EQ(program.errors.messages, std::vector<std::string>{"Cannot open file D:\\Txt.Dat"});

  for (const std::string p : {"привет!", "как дела?", "Ну и ну"}) {
    SCOPED_TRACE(p);
    program.Shell("rm -f D/Reply.Dat; echo '" + p + "' > D/Txt.Dat");
    ASSERT_TRUE(program.Tick());
    EXPECT_EQ(program.inputs.back(), Upper(W(p) + "\r\n"));
    program.Shell("[ -s D/Reply.Dat ] && : > D/Txt.Dat");
    const std::string answer = program.Shell("iconv -f CP1251 -t UTF-8 D/Reply.Dat");
    EXPECT_EQ(answer, Cp1251ToUtf8(program.reply()) + "\r\n");
    // The emptied file makes no more turns until the next phrase.
    EXPECT_FALSE(program.Tick());
    EXPECT_EQ(program.Shell("iconv -f CP1251 -t UTF-8 D/Reply.Dat"), answer);
  }
  EXPECT_EQ(program.errors.messages.size(), 1u);
}

}  // namespace
}  // namespace besedka
