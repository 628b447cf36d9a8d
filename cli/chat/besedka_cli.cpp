// besedka-cli: the conversation in a terminal. Run it in a folder that holds
// Base/. Each line of standard input is a phrase (or /undo, /new, /exit);
// each reply is one line of standard output.
#include <langinfo.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstring>

#include "cli/chat/cli_session.h"
#include "cli/chat/interrupt.h"
#include "cli/chat/line_reader.h"
#include "conversation/conversation.h"
#include "platform/clock.h"
#include "platform/process_memory.h"
#include "platform/random.h"
#include "platform/real_disk.h"

namespace besedka {
namespace {

// The terminal speaks UTF-8 whatever the locale says; libedit decodes keys
// by the locale, so make it a UTF-8 one.
void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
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

int Run() {
  UseUtf8Locale();
  CatchInterrupt();
  const bool interactive = isatty(STDIN_FILENO) != 0;
  std::unique_ptr<LineReader> reader =
      interactive ? NewTerminalReader("USER: ") : NewPipeReader(STDIN_FILENO);
  ReaderOutput output(reader.get());

  RealDisk disk(".");
  SystemClock clock;
  Random random;
  Conversation conversation(&disk, &clock, &random);
  CliSession session(&conversation, &output, interactive);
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

int main() {
  besedka::ReturnLargeBlocksToTheSystem();
  return besedka::Run();
}
