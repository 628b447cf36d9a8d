// besedka-cli: the conversation in a terminal. It talks in the folder that
// holds Base/ (see chat_folder.h). Each line of standard input is a phrase
// (or /undo, /new, /exit, /er TEXT); in a pipe each gets exactly one line of
// standard output (see CliSession::Protocol).
#include <getopt.h>
#include <langinfo.h>
#include <unistd.h>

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
#include "cli/common/command_line.h"
#include "cli/common/messages.h"
#include "conversation/conversation.h"
#include "platform/clock.h"
#include "platform/process_memory.h"
#include "platform/random.h"
#include "store/real_disk.h"

namespace besedka {
namespace {

constexpr char kProgram[] = "besedka-cli";

// The terminal speaks UTF-8 whatever the locale says; libedit decodes keys
// by the locale, so make it a UTF-8 one.
void UseUtf8Locale() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

class ReaderOutput : public CliOutput {
 public:
  explicit ReaderOutput(LineReader* reader) : reader_(reader) {}
  void Say(const std::string& utf8_line) override { reader_->Print(utf8_line, false); }
  void Warn(const std::string& utf8_line) override { reader_->Print(utf8_line, true); }

 private:
  LineReader* reader_;
};

struct Options {
  std::optional<std::string> dir;
  bool json = false;
  bool remarks = false;
};

void PrintHelp() {
  std::fputs(Fill(Tr("Usage: %1 [--dir DIR] [--json] [--remarks]\n"
                     "Talk with Besedka in a terminal, or from another program through a pipe.\n"
                     "\n"
                     "  -d, --dir DIR  talk in DIR, the folder that holds Base/; by default the\n"
                     "                 current folder, else $BESEDKA_DIR, else\n"
                     "                 ${XDG_DATA_HOME:-~/.local/share}/besedka\n"
                     "      --json     in a pipe, answer each line with one JSON object\n"
                     "      --remarks  in a pipe, print idle remarks too\n"
                     "  -h, --help     show this help and exit\n"
                     "  -V, --version  show the version and exit\n"
                     "\n"
                     "Commands: /undo, /new, /exit, /er TEXT. In a pipe each line of input gets\n"
                     "exactly one line of output. See man besedka-cli.\n"),
                  {kProgram})
                 .c_str(),
             stdout);
}

// The options, or the exit status when the command line is all done.
std::variant<Options, int> ParseOptions(int argc, char** argv) {
  enum { kJson = 1000, kRemarks };
  static const option kLongOptions[] = {
      {"dir", required_argument, nullptr, 'd'},    {"json", no_argument, nullptr, kJson},
      {"remarks", no_argument, nullptr, kRemarks}, {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},      {nullptr, 0, nullptr, 0},
  };
  Options options;
  opterr = 0;
  for (;;) {
    const int c = getopt_long(argc, argv, ":d:hV", kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'd':
        options.dir = optarg;
        break;
      case kJson:
        options.json = true;
        break;
      case kRemarks:
        options.remarks = true;
        break;
      case 'h':
        PrintHelp();
        return 0;
      case 'V':
        PrintVersion(kProgram);
        return 0;
      default:
        return UsageFailure(kProgram, OptionError(c, optopt, argv[optind - 1]));
    }
  }
  if (optind < argc) {
    return UnexpectedArgument(kProgram, argv[optind]);
  }
  return options;
}

int Run(const Options& options) {
  std::vector<std::string> looked;
  const std::optional<std::string> folder = FindChatFolder(options.dir, &looked);
  if (!folder) {
    std::fprintf(stderr, "%s: %s", kProgram, NoDataFolderHint(looked).c_str());
    return 1;
  }
  UseUtf8Locale();
  CatchInterrupt();
  const bool interactive = isatty(STDIN_FILENO) != 0;
  std::unique_ptr<LineReader> reader =
      interactive ? NewTerminalReader("USER: ") : NewPipeReader(STDIN_FILENO);
  ReaderOutput output(reader.get());

  RealDisk disk(*folder);
  SystemClock clock;
  Random random;
  Conversation conversation(&disk, &clock, &random);
  using Protocol = CliSession::Protocol;
  CliSession session(&conversation, &output,
                     interactive    ? Protocol::kTerminal
                     : options.json ? Protocol::kJson
                                    : Protocol::kText,
                     options.remarks);
  Ticker ticker(std::chrono::milliseconds(1000));

  session.StartUp();
  for (;;) {
    std::optional<std::string> line = reader->ReadLine(&ticker, [&] { session.Tick(); });
    if (Interrupted()) return kInterruptedStatus;
    if (!line) return session.EndOfInput();
    if (session.HandleLine(*line) == CliSession::Next::kEnd) return 0;
  }
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  besedka::InitMessages();
  besedka::ReturnLargeBlocksToTheSystem();
  const auto parsed = besedka::ParseOptions(argc, argv);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  return besedka::Run(std::get<besedka::Options>(parsed));
}
