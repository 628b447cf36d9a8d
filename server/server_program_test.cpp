// The built besedka-server run as a child: stopping by a signal with a turn
// under way, and a kill at any moment under load.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/text.h"
#include "reliability/data_check.h"
#include "store/file_set.h"
#include "testing/child_process.h"
#include "testing/temp_data_folder.h"
#include "testing/text.h"

namespace besedka {
namespace {

using nlohmann::json;

// besedka-server on any free port of 127.0.0.1 in `folder`; the port is
// read from its start line.
class ServerProcess {
 public:
  explicit ServerProcess(const std::string& folder)
      : child_({BESEDKA_SERVER, "--dir", folder, "--listen", "127.0.0.1:0", "--turns-per-second",
                "1000"},
               folder) {
    if (!child_.WaitForError("/\n", std::chrono::seconds(30))) {
      ADD_FAILURE() << "no start line: " << child_.err();
      return;
    }
    const std::string err = child_.err();
    constexpr std::string_view kAddress = "http://127.0.0.1:";
    if (const size_t at = err.find(kAddress); at != std::string::npos) {
      port_ = std::atoi(err.c_str() + at + kAddress.size());
    }
    EXPECT_GT(port_, 0) << err;
  }
  ChildProcess& child() { return child_; }

  // A request; nothing when no answer came (the server was killed).
  std::optional<std::pair<int, json>> Post(const std::string& path, const json& body) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(60, 0);
    httplib::Result result = client.Post(path, body.dump(), "application/json");
    if (!result) return std::nullopt;
    return std::make_pair(result->status, json::parse(result->body, nullptr, false));
  }
  std::string NewConversation() {
    auto answer = Post("/api/conversations", json::object());
    return answer ? answer->second.value("id", "") : "";
  }

 private:
  ChildProcess child_;
  int port_ = 0;
};

// The question row a learning turn adds for a phrase typed without final
// punctuation (Windows-1251): the phrase upper-cased with its full stop.
std::string QuestionOf(const std::string& utf8_phrase) {
  std::string question = W(utf8_phrase) + ".";
  UpperCase(&question);
  return question + "^";
}

bool HoldsQuestion(const FileRows& rows, const std::string& question) {
  for (const std::string& row : rows) {
    if (row.starts_with(question)) return true;
  }
  return false;
}

TEST(ServerProgramTest, ItsCommandLineAnswersAsTheOtherProgramsDo) {
  TempDataFolder folder;
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;  // held by standard output
    const char* err;  // held by standard error
  } cases[] = {
      {{"--help"}, 0, "--listen ADDR:PORT", ""},
      {{"--version"}, 0, "besedka-server ", ""},
      {{"--listen", "8080"}, 2, "", "--help' for more information."},
      {{"--listen", "127.0.0.1:65536"}, 2, "", "--listen"},
      {{"--idle-minutes", "0"}, 2, "", "--idle-minutes"},
      {{"--turns-per-second", "x"}, 2, "", "--turns-per-second"},
      {{"--bogus"}, 2, "", "--help' for more information."},
      {{"--dir", "/nonexistent"}, 1, "", "no data folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    std::vector<std::string> args = {BESEDKA_SERVER};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildProcess program(args, folder.path());
    const int status = program.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << program.err();
    EXPECT_NE(program.out().find(c.out), std::string::npos) << program.out();
    EXPECT_NE(program.err().find(c.err), std::string::npos) << program.err();
  }
}

TEST(ServerProgramTest, SigtermFinishesTheTurnUnderWaySavesItAndExitsWithZero) {
  TempDataFolder folder;
  folder.Fill(50);
  ServerProcess server(folder.path());
  const std::string id = server.NewConversation();
  const std::string turns = "/api/conversations/" + id + "/phrases";
  ASSERT_EQ(server.Post(turns, {{"phrase", "первая мысль"}})->first, 200);

  // Another program holds the folder, so the next turn waits for it.
  DataFolderLock other_program(folder.path() + "/Base");
  ASSERT_TRUE(other_program.Lock());
  std::optional<std::pair<int, json>> answer;
  std::thread turn([&] { answer = server.Post(turns, {{"phrase", "вторая мысль"}}); });
  ASSERT_TRUE(server.child().WaitForError("waiting for the data folder", std::chrono::seconds(30)));
  ASSERT_TRUE(server.child().Signal(SIGTERM));
  ASSERT_TRUE(server.child().WaitForError("stopping", std::chrono::seconds(30)));
  other_program.Unlock();
  turn.join();
  const int status = server.child().Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server.child().err();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->first, 200);
  FileRows words;
  ASSERT_EQ(CheckWholeSave(folder.Read("Base/Words.Dat"), &words), "");
  EXPECT_TRUE(HoldsQuestion(words, QuestionOf("вторая мысль")));
  EXPECT_EQ(server.child().err().find("вторая"), std::string::npos);  // phrases only with --verbose
}

// Clients talk at once while the server is killed: every phrase whose reply
// a client saw is in the knowledge base, every file is whole, and the
// server starts again on the folder.
TEST(ServerProgramTest, AKillUnderLoadLosesNoReplySeenAndLeavesEveryFileWhole) {
  TempDataFolder folder;
  folder.Fill(200);
  const auto before = folder.Snapshot();
  constexpr int kClients = 4;
  std::mutex seen_mutex;
  std::vector<std::string> seen;  // phrases whose reply came, each a conversation's later turn
  {
    ServerProcess server(folder.path());
    std::atomic<bool> killed = false;
    std::vector<std::thread> clients;
    std::atomic<int> answered = 0;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        const std::string id = server.NewConversation();
        if (id.empty()) return;
        for (int t = 0; !killed; ++t) {
          const std::string phrase =
              "облако " + std::to_string(t) + " клиента " + std::to_string(c) + " номер";
          auto answer = server.Post("/api/conversations/" + id + "/phrases", {{"phrase", phrase}});
          if (!answer) return;
          EXPECT_EQ(answer->first, 200) << answer->second.dump();
          ++answered;
          // A conversation's first turn has no reply before it to answer.
          if (t > 0) {
            std::lock_guard lock(seen_mutex);
            seen.push_back(phrase);
          }
        }
      });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (answered < 40 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    killed = true;
    EXPECT_TRUE(server.child().Kill());
    server.child().Wait();
    for (std::thread& client : clients) client.join();
  }
  ASSERT_FALSE(seen.empty());
  // Each file as it was, or whole as the program saves it.
  for (const char* name : {"Words.Dat", "W1.Dat", "W2.Dat", "Log.Tavrin"}) {
    SCOPED_TRACE(name);
    const std::string bytes = folder.Read(std::string("Base/") + name);
    if (bytes == before.at(name)) continue;
    FileRows rows;
    EXPECT_EQ(CheckWholeSave(bytes, &rows), "");
  }
  FileRows words;
  CheckWholeSave(folder.Read("Base/Words.Dat"), &words);
  for (const std::string& phrase : seen) {
    EXPECT_TRUE(HoldsQuestion(words, QuestionOf(phrase))) << phrase;
  }

  ServerProcess again(folder.path());
  const std::string id = again.NewConversation();
  EXPECT_EQ(again.Post("/api/conversations/" + id + "/phrases", {{"phrase", "снова здесь"}})->first,
            200);
  again.child().Signal(SIGTERM);
  const int status = again.child().Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << again.child().err();
}

}  // namespace
}  // namespace besedka
