// besedka-server: Besedka for a household, a class or a forum, talked to
// from their browsers. It works in the folder that holds Base/, chosen as
// every program chooses it (options/data_folder.h), and shares it with the
// other programs: the folder is locked only while a batch of turns saves.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "options/command_line.h"
#include "options/data_folder.h"
#include "options/messages.h"
#include "platform/clock.h"
#include "platform/folder_lock.h"
#include "platform/process_memory.h"
#include "platform/random.h"
#include "server/web_server.h"
#include "store/real_disk.h"

namespace besedka {
namespace {

constexpr char kProgram[] = "besedka-server";

void Say(const std::string& utf8_line) {
  std::fprintf(stderr, "%s: %s\n", kProgram, utf8_line.c_str());
}

struct Options {
  std::optional<std::string> dir;
  WebSettings web;
};

void PrintHelp() {
  std::fputs(Fill(Tr("Usage: %1 [OPTION]...\n"
                     "Let people talk with Besedka from their browsers, all teaching one\n"
                     "knowledge base.\n"
                     "\n"
                     "  -d, --dir DIR                talk in DIR, the folder that holds Base/\n"
                     "      --listen ADDR:PORT       listen there (default 127.0.0.1:8080; other\n"
                     "                               machines reach it only with another ADDR)\n"
                     "      --idle-minutes N         drop a conversation unused this long (30)\n"
                     "      --max-conversations N    most conversations open at once (10000)\n"
                     "      --turns-per-second N     most phrases a second from one address (5)\n"
                     "      --max-streams N          most open remark streams (64)\n"
                     "      --verbose                log every phrase and reply\n"
                     "  -h, --help                   show this help and exit\n"
                     "  -V, --version                show the version and exit\n"
                     "\n"),
                  {kProgram})
                 .c_str(),
             stdout);
  std::fputs(DataFolderRuleHelp(), stdout);
}

// A whole number from `low` to `high`.
bool ReadNumber(const std::string& text, long long low, long long high, long long* value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end && *value >= low && *value <= high;
}

// "HOST:PORT", "[IPv6]:PORT"; port 0 takes any free one (the start line
// says which).
bool ReadListen(const std::string& text, WebSettings* web) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  long long port = 0;
  if (host.empty() || !ReadNumber(text.substr(colon + 1), 0, 65535, &port)) return false;
  web->host = host;
  web->port = static_cast<int>(port);
  return true;
}

std::variant<Options, int> ParseOptions(int argc, char** argv) {
  Options options;
  WebSettings& web = options.web;
  const auto number = [](long long low, long long high, auto set) {
    return [=](const std::string& value) {
      long long n = 0;
      if (!ReadNumber(value, low, high, &n)) return false;
      set(n);
      return true;
    };
  };
  CommandLine line;
  const CommandLineRules rules = {
      .program = kProgram,
      .own =
          {{"listen", 0, nullptr, [&](const std::string& v) { return ReadListen(v, &web); }},
           {"idle-minutes", 0, nullptr,
            number(1, 10080, [&](long long n) { web.hub.idle_limit = std::chrono::minutes(n); })},
           {"max-conversations", 0, nullptr,
            number(1, 1000000,
                   [&](long long n) { web.hub.max_conversations = static_cast<size_t>(n); })},
           {"turns-per-second", 0, nullptr,
            number(1, 1000, [&](long long n) { web.turns_per_second = static_cast<double>(n); })},
           {"max-streams", 0, nullptr,
            number(1, 1000, [&](long long n) { web.max_streams = static_cast<size_t>(n); })},
           {"verbose", 0, [&] { web.verbose = true; }}},
      .print_help = PrintHelp,
  };
  if (const std::optional<int> status = ReadCommandLine(rules, argc, argv, &line)) return *status;
  options.dir = line.dir;
  return options;
}

int Run(Options& options) {
  const std::string folder = ChooseDataFolder(options.dir).dir;
  if (!HoldsBase(folder)) {
    const std::string looked = folder == "." ? "./Base" : folder + "/Base";
    Say(Fill(Tr("no data folder: there is no %1."), {looked}));
    std::fprintf(stderr, "%s\n",
                 Tr("Choose the folder that holds Base/ with --dir DIR or BESEDKA_DIR=DIR,\n"
                    "or run ./run.sh in Besedka's source folder to prepare your own."));
    return 1;
  }
  // SIGTERM and SIGINT are taken by one thread of their own, which stops
  // the server; every other thread, made after this, leaves them be.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // A turn waits for the folder while another program holds it; the
  // server names the holder once.
  SetLockWait({.still_waiting =
                   [](const std::string& holder) {
                     Say(Fill(Tr("waiting for the data folder, locked by %1"),
                              {holder.empty() ? Tr("another program") : holder}));
                   },
               .limit_ms = 60000});

  RealDisk disk(folder);
  SystemClock clock;
  Random random;
  WebServer server(&disk, &clock, &random, options.web, Say);
  std::string error;
  if (!server.Bind(&error)) {
    Say(error);
    return 1;
  }
  std::atomic<bool> served = false;
  std::thread signals([&server, &served, stop_signals] {
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    if (served) return;  // woken below: the server is done already
    Say(Tr("stopping: the turns under way are finished and saved"));
    server.Stop();
  });
  Say(Fill(Tr("serving %1 on http://%2:%3/"),
           {folder, options.web.host, std::to_string(server.port())}));
  server.Serve();
  // The signal thread must not outlive the server it would stop.
  served = true;
  pthread_kill(signals.native_handle(), SIGTERM);
  signals.join();
  Say(Tr("stopped"));
  return 0;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  besedka::InitMessages();
  besedka::ReturnLargeBlocksToTheSystem();
  auto parsed = besedka::ParseOptions(argc, argv);
  if (const int* usage = std::get_if<int>(&parsed)) {
    return besedka::CloseStandardOutput("besedka-server", *usage);
  }
  return besedka::Run(std::get<besedka::Options>(parsed));
}
