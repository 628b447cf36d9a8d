// besedka-cli: the conversation in a terminal. It talks in the folder that
// holds Base/, chosen as every program chooses it (options/data_folder.h).
// Each line of standard input is a phrase (or /undo, /new, /exit, /er TEXT);
// in a pipe each gets exactly one line of standard output (see
// CliSession::Protocol). --reply PHRASE answers one phrase and ends;
// --no-learn talks on a ReadOnlyDisk, so that no file changes.
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

#include "cli/chat/chat_folder.h"
#include "cli/chat/cli_session.h"
#include "cli/chat/interrupt.h"
#include "cli/chat/line_reader.h"
#include "conversation/conversation.h"
#include "conversation/input_rule.h"
#include "options/command_line.h"
#include "options/data_folder.h"
#include "options/messages.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/folder_lock.h"
#include "platform/process_memory.h"
#include "platform/random.h"
#include "store/read_only_disk.h"
#include "store/real_disk.h"

namespace besedka {
namespace {

constexpr char kProgram[] = "besedka-cli";

// The terminal speaks UTF-8 whatever the locale says; libedit decodes keys
// by the locale, so make it a UTF-8 one.
void UseUtf8Locale() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Replies come from the data, which others may have written: at a terminal
// their control characters are shown, never obeyed; a pipe gets the bytes.
class ReaderOutput : public CliOutput {
 public:
  explicit ReaderOutput(LineReader* reader)
      : reader_(reader),
        out_terminal_(isatty(STDOUT_FILENO) != 0),
        err_terminal_(isatty(STDERR_FILENO) != 0) {}
  void Say(const std::string& utf8_line) override {
    reader_->Print(out_terminal_ ? ShowControls(utf8_line) : utf8_line, false);
    // Each line is flushed as it is printed: a failure shows here.
    if (std::ferror(stdout) && write_error_ == 0) write_error_ = errno != 0 ? errno : EIO;
  }
  void Warn(const std::string& utf8_line) override {
    reader_->Print(err_terminal_ ? ShowControls(utf8_line) : utf8_line, true);
  }
  // The errno of the first line that could not be written; 0 while none.
  int write_error() const { return write_error_; }

 private:
  LineReader* reader_;
  bool out_terminal_;
  bool err_terminal_;
  int write_error_ = 0;
};

struct Options {
  std::optional<std::string> dir;
  bool json = false;
  bool remarks = false;
  std::optional<std::string> reply;  // the phrase of --reply
  bool no_learn = false;
};

void PrintHelp() {
  std::fputs(Fill(Tr("Usage: %1 [--dir DIR] [--json] [--remarks] [--no-learn]\n"
                     "       %1 [--dir DIR] [--json] [--no-learn] --reply PHRASE\n"
                     "Talk with Besedka in a terminal, or from another program through a pipe.\n"
                     "\n"
                     "  -d, --dir DIR       talk in DIR, the folder that holds Base/\n"
                     "      --json          in a pipe, answer each line with one JSON object\n"
                     "      --remarks       in a pipe, print idle remarks too\n"
                     "      --reply PHRASE  answer PHRASE as the first phrase of a conversation\n"
                     "                      and exit (1 when it gets no reply); no log is written\n"
                     "      --no-learn      learn only until the program ends: no file changes\n"
                     "  -h, --help          show this help and exit\n"
                     "  -V, --version       show the version and exit\n"
                     "\n"),
                  {kProgram})
                 .c_str(),
             stdout);
  std::fputs(DataFolderRuleHelp(), stdout);
  std::fputs(Tr("\nCommands: /undo, /new, /exit, /er TEXT. In a pipe each line of input gets\n"
                "exactly one line of output. See man besedka-cli.\n"),
             stdout);
}

// The options, or the exit status when the command line is all done.
std::variant<Options, int> ParseOptions(int argc, char** argv) {
  Options options;
  CommandLine line;
  const CommandLineRules rules = {
      .program = kProgram,
      .own = {{"json", 0, [&] { options.json = true; }},
              {"remarks", 0, [&] { options.remarks = true; }},
              {"no-learn", 0, [&] { options.no_learn = true; }},
              {"reply", 0, nullptr,
               [&](const std::string& phrase) {
                 options.reply = phrase;
                 return !phrase.empty();  // no phrase, no turn
               }}},
      .print_help = PrintHelp,
  };
  if (const std::optional<int> status = ReadCommandLine(rules, argc, argv, &line)) return *status;
  options.dir = line.dir;
  return options;
}

// The errno of a reply that could not be written, for CloseStandardOutput.
int output_error = 0;

// The files the conversation reads and saves: the folder itself, or with
// --no-learn the folder read and never written.
class SessionFiles {
 public:
  SessionFiles(const std::string& folder, bool no_learn)
      : files_(folder),
        read_only_(&files_),
        disk_(no_learn ? static_cast<Disk*>(&read_only_) : &files_) {}
  Disk* disk() { return disk_; }
  // Tells of each save the disk did not confirm; true when there was one.
  bool TellUnconfirmed(CliOutput* output) {
    bool any = false;
    for (const std::string& path : files_.TakeUnconfirmedSaves()) {
      output->Warn(Fill(Tr("%1 is saved, but the disk did not confirm it, so a power cut may "
                           "still undo it"),
                        {UnixPaths(Cp1251ToUtf8(path))}));
      any = true;
    }
    return any;
  }

 private:
  RealDisk files_;
  ReadOnlyDisk read_only_;
  Disk* disk_;
};

// --reply PHRASE: one turn, its reply on standard output.
int ReplyOnce(const Options& options, const std::string& folder, SessionFiles* files) {
  std::unique_ptr<LineReader> reader = NewPipeReader(STDIN_FILENO);  // for printing only
  ReaderOutput output(reader.get());
  SystemClock clock;
  Random random;
  Conversation conversation(files->disk(), &clock, &random);
  CliSession session(&conversation, &output,
                     options.json ? CliSession::Protocol::kJson : CliSession::Protocol::kText,
                     false, folder);
  const bool replied = session.ReplyTo(*options.reply);
  const bool unconfirmed = files->TellUnconfirmed(&output);
  output_error = output.write_error();
  return replied && !unconfirmed ? 0 : 1;
}

int Run(const Options& options) {
  const std::string folder = ChooseDataFolder(options.dir).dir;
  if (!HoldsBase(folder)) {
    std::fprintf(stderr, "%s: %s", kProgram, NoDataFolderHint(folder).c_str());
    return 1;
  }
  UseUtf8Locale();
  CatchInterrupt();
  // A turn waits for the data folder's lock: say who holds it, and let
  // Ctrl+C (or SIGTERM, SIGHUP) end the wait, the turn then changing nothing.
  SetLockWait({.still_waiting =
                   [](const std::string& holder) {
                     const std::string who = holder.empty() ? Tr("another program") : holder;
                     std::fprintf(stderr, "%s: %s\n", kProgram,
                                  Fill(Tr("waiting for the data folder, locked by %1 "
                                          "(Ctrl+C stops, nothing changed)"),
                                       {who})
                                      .c_str());
                   },
               .stop = [] { return Interrupted(); }});
  SessionFiles files(folder, options.no_learn);
  if (options.reply) return ReplyOnce(options, folder, &files);

  const bool interactive = isatty(STDIN_FILENO) != 0;
  std::unique_ptr<LineReader> reader =
      interactive ? NewTerminalReader("USER: ", !options.no_learn) : NewPipeReader(STDIN_FILENO);
  ReaderOutput output(reader.get());

  SystemClock clock;
  Random random;
  Conversation conversation(files.disk(), &clock, &random);
  using Protocol = CliSession::Protocol;
  CliSession session(&conversation, &output,
                     interactive    ? Protocol::kTerminal
                     : options.json ? Protocol::kJson
                                    : Protocol::kText,
                     options.remarks, folder);
  Ticker ticker(std::chrono::milliseconds(1000));

  // A save whose file is in place but not confirmed by the disk is no
  // failed turn: the turn goes on, and the user is told, and the exit
  // status says it, so that nobody takes the run for a clean one.
  bool unconfirmed = false;
  const auto tell_unconfirmed = [&] {
    unconfirmed = files.TellUnconfirmed(&output) || unconfirmed;
  };
  const auto finish = [&](int status) {
    tell_unconfirmed();
    output_error = output.write_error();
    return status == 0 && unconfirmed ? 1 : status;
  };
  session.StartUp();
  if (options.no_learn && interactive) {
    output.Say(Tr("Nothing is saved: what the program learns now lasts until it ends."));
  }
  for (;;) {
    if (Interrupted()) return finish(kInterruptedStatus);
    std::optional<std::string> line = reader->ReadLine(&ticker, [&] {
      session.Tick();
      tell_unconfirmed();
    });
    if (Interrupted()) return finish(kInterruptedStatus);
    if (!line) return finish(session.EndOfInput());
    if (session.HandleLine(*line) == CliSession::Next::kEnd) return finish(0);
    tell_unconfirmed();
    // Nobody gets the replies: talking on would learn from lines whose
    // answers are lost. The conversation ends as at the end of input.
    if (output.write_error() != 0) return finish(session.EndOfInput());
  }
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  besedka::InitMessages();
  besedka::ReturnLargeBlocksToTheSystem();
  const auto parsed = besedka::ParseOptions(argc, argv);
  const int* usage = std::get_if<int>(&parsed);
  const int status = usage != nullptr ? *usage : besedka::Run(std::get<besedka::Options>(parsed));
  return besedka::CloseStandardOutput("besedka-cli", status, besedka::output_error);
}
