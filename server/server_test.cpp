/*
 * Drives the web server over real HTTP and checks its answers together with the data files it
 * leaves behind. A helper copies the starter data to a temporary folder, binds a free port and
 * serves on a thread of its own, while the test thread sends requests and compares snapshots of
 * the folder. Most conversations start with a POST that yields an id, which the later requests
 * carry in their path. Tests that need special limits set them before the server is built. The
 * last test replays recorded turns through command-line sessions and expects identical files.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "cli/chat/cli_session.h"
#include "platform/cp1251.h"
#include "platform/random.h"
#include "server/web_server.h"
#include "store/file_set.h"
#include "store/real_disk.h"
#include "testing/fake_clock.h"
#include "testing/temp_data_folder.h"
#include "testing/text.h"

namespace besedka {
namespace {

using nlohmann::json;

// A server started in this process on a free port over a copy of the
// starter data, and a client of it.
class RunningServer {
 public:
  // The settings come by value because the port is overwritten here. The order matters: the data
  // is copied before the disk opens the folder, and the port is bound before the serving thread
  // starts, so port() is valid as soon as the constructor returns.
  explicit RunningServer(Clock* clock, WebSettings settings = {}) {
    folder_.CopyBase(BESEDKA_STARTER_DATA);
    disk_ = std::make_unique<RealDisk>(folder_.path());
    // Zero sends Bind() down its "any free port" branch, so test programs running at the same time
    // do not collide.
    settings.port = 0;
    // The log callback can run on the server's worker threads, for instance from its exception
    // handler, hence the lock around the shared vector.
    server_ = std::make_unique<WebServer>(disk_.get(), clock, &random_, settings,
                                          [this](const std::string& line) {
                                            std::lock_guard lock(mutex_);
                                            log_.push_back(line);
                                          });
    std::string error;
    // A fatal gtest assertion cannot be used in a constructor, so a failed bind is recorded as a
    // failure and construction goes on.
    if (!server_->Bind(&error)) ADD_FAILURE() << error;
    // Serve() blocks until the server is stopped, so it needs its own thread.
    serving_ = std::thread([this] { server_->Serve(); });
  }
  ~RunningServer() { Stop(); }

  // May be called more than once: after the first join the thread is no longer joinable and the
  // call does nothing. A test that reads the server's state after its work is done calls this
  // early, and the destructor calls it again.
  void Stop() {
    if (!serving_.joinable()) return;
    server_->Stop();
    serving_.join();
  }

  struct Answer {
    int status = 0;
    json body;
    httplib::Headers headers;
    std::string raw;
  };
  // Opens a new client for each call, so no connection state passes between requests and several
  // threads may call it at once. "POST as text" is a made-up method that sends a POST with the
  // wrong content type; a name not listed here becomes DELETE.
  Answer Request(const std::string& method, const std::string& path, const std::string& body = "") {
    httplib::Client client("127.0.0.1", server_->port());
    client.set_read_timeout(30, 0);
    httplib::Result result = method == "GET"    ? client.Get(path)
                             : method == "POST" ? client.Post(path, body, "application/json")
                             : method == "POST as text" ? client.Post(path, body, "text/plain")
                             : method == "PUT"          ? client.Put(path, body, "application/json")
                                                        : client.Delete(path);
    Answer answer;
    // Without an answer the status stays 0, which equals no status a test expects.
    if (!result) {
      ADD_FAILURE() << method << " " << path << ": no answer";
      return answer;
    }
    answer.status = result->status;
    answer.headers = result->headers;
    answer.raw = result->body;
    // With exceptions off, text that is not JSON, such as the HTML page, gives a discarded value.
    // It is replaced by an empty object because value() throws on anything that is not an object;
    // the original text stays in `raw`.
    answer.body = json::parse(result->body, nullptr, false);
    if (!answer.body.is_object()) answer.body = json::object();
    return answer;
  }
  std::string NewConversation() {
    return Request("POST", "/api/conversations").body.value("id", "");
  }

  TempDataFolder& folder() { return folder_; }
  WebServer& server() { return *server_; }
  int port() const { return server_->port(); }

 private:
  // Members are destroyed in reverse order, so the folder, the disk and the random source, to
  // which the server holds pointers, must stay declared before it.
  TempDataFolder folder_;
  std::unique_ptr<RealDisk> disk_;
  Random random_;
  std::unique_ptr<WebServer> server_;
  std::thread serving_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

// dump() escapes quotes and control characters, but throws on invalid UTF-8. That is why the
// invalid UTF-8 case below writes its body by hand.
std::string Phrase(const std::string& utf8) { return json{{"phrase", utf8}}.dump(); }

// gtest builds a new fixture for each test, so each one starts with an untouched copy of the data
// and no conversations.
class ServerTest : public ::testing::Test {
 protected:
  ServerTest() : server_(&clock_) {}
  // Declared before the server, which keeps a pointer to it.
  FakeClock clock_;
  RunningServer server_;
};

TEST_F(ServerTest, EveryAnswerCarriesTheSecurityHeadersAndItsType) {
  const struct {
    const char* path;
    int status;
    const char* type;
  } cases[] = {
      {"/", 200, "text/html; charset=utf-8"},
      {"/page.css", 200, "text/css; charset=utf-8"},
      {"/page.js", 200, "text/javascript; charset=utf-8"},
      {"/healthz", 200, "application/json; charset=utf-8"},
      {"/index.html", 404, "application/json; charset=utf-8"},
      {"/../Base/Words.Dat", 404, "application/json; charset=utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const RunningServer::Answer answer = server_.Request("GET", c.path);
    EXPECT_EQ(answer.status, c.status);
    // An Answer keeps only the header map, so the library's free function looks the value up: 0
    // picks the first one, and "" stands for a missing header, which then fails the comparison.
    EXPECT_EQ(httplib::detail::get_header_value(answer.headers, "Content-Type", 0, ""),
              std::string(c.type));
    EXPECT_EQ(httplib::detail::get_header_value(answer.headers, "Content-Security-Policy", 0, ""),
              std::string("default-src 'self'"));
    EXPECT_EQ(httplib::detail::get_header_value(answer.headers, "X-Content-Type-Options", 0, ""),
              std::string("nosniff"));
  }
  EXPECT_NE(server_.Request("GET", "/").raw.find("<html"), std::string::npos);
}

TEST_F(ServerTest, ANewConversationHasAnIdItsColoursAndAnEmptyView) {
  const RunningServer::Answer created = server_.Request("POST", "/api/conversations");
  EXPECT_EQ(created.status, 201);
  const std::string id = created.body.value("id", "");
  // The shape IsId() demands: an id of another length or with capital letters would get 404 on
  // every later request.
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(created.body["colours"], json({{"user", "#000000"},
                                           {"cpu", "#000000"},
                                           {"remark", "#000000"},
                                           {"background", "#c0c0c0"}}));
  EXPECT_NE(server_.NewConversation(), id);
  EXPECT_EQ(server_.Request("GET", "/api/conversations/" + id).body,
            json({{"lines", json::array()}}));
}

// Requests that must be refused, each against a fresh conversation ({id});
// none may change the files or the conversation.
TEST_F(ServerTest, RefusedRequestsChangeNothing) {
  // As a body this is 269 bytes, 256 letters and 13 of JSON around them, well under the body
  // limit. So it is the phrase rule that refuses it with 422, not the library with 413.
  const std::string too_long(256, 'a');
  // The statuses follow the order of the checks: content type (415), JSON and its field (400),
  // then the characters and length of the text (422). A wrong method gives 405 before the id is
  // looked at. All the phrases here are refused before a turn token is taken, so the rate limit
  // does not disturb the table.
  const struct {
    const char* name;
    std::string method;
    std::string path;
    std::string body;
    int status;
    std::string error;  // "" when any message will do
  } cases[] = {
      {"not said to be JSON", "POST as text", "/api/conversations/{id}/phrases", Phrase("привет"),
       415, ""},
      {"not JSON", "POST", "/api/conversations/{id}/phrases", "{\"phrase\":", 400, ""},
      {"not an object", "POST", "/api/conversations/{id}/phrases", "[\"привет\"]", 400, ""},
      {"no phrase", "POST", "/api/conversations/{id}/phrases", "{\"text\":\"привет\"}", 400, ""},
      {"phrase not text", "POST", "/api/conversations/{id}/phrases", "{\"phrase\":5}", 400, ""},
      {"invalid UTF-8", "POST", "/api/conversations/{id}/phrases", "{\"phrase\":\"\xff\"}", 400,
       ""},
      {"foreign character", "POST", "/api/conversations/{id}/phrases", Phrase("café"), 422,
       "Символ «é» не поддерживается"},
      {"foreign characters", "POST", "/api/conversations/{id}/phrases", Phrase("é ü é"), 422,
       "Символы «é», «ü» не поддерживаются"},
      {"control character", "POST", "/api/conversations/{id}/phrases", Phrase("a\x1b[2J"), 422,
       "Символ U+001B не поддерживается"},
      {"too long", "POST", "/api/conversations/{id}/phrases", Phrase(too_long), 422, ""},
      {"empty", "POST", "/api/conversations/{id}/phrases", Phrase(""), 422, ""},
      {"body above 4 KB", "POST", "/api/conversations/{id}/phrases", Phrase(std::string(5000, 'a')),
       413, ""},
      {"unknown id", "POST", "/api/conversations/0123456789abcdef0123456789abcdef/phrases",
       Phrase("привет"), 404, ""},
      {"no id at all", "POST", "/api/conversations/../../Base/phrases", Phrase("привет"), 404, ""},
      {"undo unknown", "POST", "/api/conversations/0123456789abcdef0123456789abcdef/undo", "{}",
       404, ""},
      {"view unknown", "GET", "/api/conversations/0123456789abcdef0123456789abcdef", "", 404, ""},
      {"unknown command", "POST", "/api/conversations/{id}/forget", "{}", 404, ""},
      {"unknown path", "GET", "/api/everything", "", 404, ""},
      {"GET a command", "GET", "/api/conversations/{id}/phrases", "", 405, ""},
      {"PUT a view", "PUT", "/api/conversations/{id}", "{}", 405, ""},
      {"POST the page", "POST", "/", "{}", 405, ""},
      {"DELETE the list", "DELETE", "/api/conversations", "", 405, ""},
      {"layout not text", "POST", "/api/layout", "{\"text\":[1]}", 400, ""},
      {"layout foreign", "POST", "/api/layout", "{\"text\":\"é\"}", 422,
       "Символ «é» не поддерживается"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Created before the snapshot, so that the comparison covers the refused request alone.
    const std::string id = server_.NewConversation();
    const auto before = server_.folder().Snapshot();
    std::string path = c.path;
    // Paths without the mark are sent as they stand; the unknown ids in them have the right form,
    // so they pass IsId() and are refused by the hub.
    if (const size_t at = path.find("{id}"); at != std::string::npos) path.replace(at, 4, id);
    const RunningServer::Answer answer = server_.Request(c.method, path, c.body);
    EXPECT_EQ(answer.status, c.status);
    // Holds for the library's own refusals too: the 413 gets its JSON body from the server's error
    // handler.
    EXPECT_TRUE(answer.body.contains("error")) << answer.raw;
    if (!c.error.empty()) {
      EXPECT_EQ(answer.body.value("error", ""), c.error);
    }
    EXPECT_EQ(server_.folder().Snapshot(), before);
    EXPECT_EQ(server_.Request("GET", "/api/conversations/" + id).body,
              json({{"lines", json::array()}}));
  }
}

TEST_F(ServerTest, APhraseUndoNewDialogueAndExitWorkAsTheWindowDoes) {
  const std::string id = server_.NewConversation();
  const std::string base = "/api/conversations/" + id;
  const RunningServer::Answer turn = server_.Request("POST", base + "/phrases", Phrase("привет"));
  ASSERT_EQ(turn.status, 200) << turn.raw;
  // The answer holds the phrase as the conversation took it, with a capital and a full stop added,
  // and the view below shows the same form.
  EXPECT_EQ(turn.body.value("phrase", ""), "Привет.");
  // The default is true, so an answer without the field fails as well.
  EXPECT_FALSE(turn.body.value("farewell", true));
  const std::string reply = turn.body.value("reply", "");
  EXPECT_EQ(server_.Request("GET", base).body,
            json({{"lines",
                   {{{"text", "Привет."}, {"colour", "#000000"}},
                    {{"text", reply}, {"colour", "#000000"}}}}}));

  EXPECT_EQ(server_.Request("POST", base + "/undo", "{}").status, 200);
  // Undo takes back the reply and leaves the phrase: two lines become one.
  EXPECT_EQ(server_.Request("GET", base).body["lines"].size(), 1u);
  EXPECT_EQ(server_.Request("POST", base + "/new", "{}").status, 200);
  EXPECT_EQ(server_.Request("GET", base).body["lines"].size(), 0u);

  ASSERT_EQ(server_.Request("POST", base + "/phrases", Phrase("как дела?")).status, 200);
  // Read after the turn, so any growth found later comes from /end alone.
  const std::string log_before = server_.folder().Read("Base/Log.Tavrin");
  EXPECT_EQ(server_.Request("POST", base + "/end", "{}").status, 200);
  const std::string log = Cp1251ToUtf8(server_.folder().Read("Base/Log.Tavrin"));
  EXPECT_GT(log.size(), Cp1251ToUtf8(log_before).size());
  // RTF writes these letters as the hex of their Windows-1251 bytes: К is CA, а is E0, к is EA.
  EXPECT_NE(log.find("USER:     \\'ca\\'e0\\'ea"), std::string::npos);  // "Как" in RTF
  // Ending removes the conversation, so its id is now as unknown as one that was never given out.
  EXPECT_EQ(server_.Request("POST", base + "/end", "{}").status, 404);
  EXPECT_EQ(server_.Request("GET", base).status, 404);
}

TEST_F(ServerTest, AFarewellEndsTheConversationWithItsLogBlock) {
  const std::string id = server_.NewConversation();
  const std::string log_before = server_.folder().Read("Base/Log.Tavrin");
  const RunningServer::Answer turn =
      server_.Request("POST", "/api/conversations/" + id + "/phrases", Phrase("пока"));
  ASSERT_EQ(turn.status, 200) << turn.raw;
  EXPECT_TRUE(turn.body.value("farewell", false));
  // No /end was sent: the farewell turn itself has to write the log.
  EXPECT_NE(server_.folder().Read("Base/Log.Tavrin"), log_before);
  EXPECT_EQ(server_.Request("GET", "/api/conversations/" + id).status, 404);
}

TEST_F(ServerTest, WhatAnotherProgramChangesBetweenTurnsIsWhatTheNextTurnSees) {
  const std::string id = server_.NewConversation();
  const std::string turns = "/api/conversations/" + id + "/phrases";
  ASSERT_EQ(server_.Request("POST", turns, Phrase("привет")).status, 200);
  // A turn that learns, so that the server has saved the knowledge base.
  const std::string before = server_.folder().Read("Base/Words.Dat");
  ASSERT_EQ(server_.Request("POST", turns, Phrase("облако номер один")).status, 200);
  // Without a save by the server, the test would not show that it rereads a file it has itself
  // written.
  ASSERT_NE(server_.folder().Read("Base/Words.Dat"), before);
  {
    // besedka-data or the window, teaching the same folder meanwhile.
    RealDisk other(server_.folder().path());
    // Held over both load and save, so that no turn of the server can write between them and be
    // lost. The block ends before the next phrase is sent.
    DataLock lock(&other);
    LineList words;
    other.Load("Base\\Words.Dat", &words);
    // The key stands before "^" and the reply after it; W() gives the Windows-1251 form the files
    // use.
    words.AddRow(W("ЖИРАФ^Длинная шея.;"));
    other.SaveRtf("Base\\Words.Dat", words);
  }
  const RunningServer::Answer answer = server_.Request("POST", turns, Phrase("жираф"));
  EXPECT_EQ(answer.body.value("reply", ""), "Длинная шея.");
}

// The "^" splits the text into two pieces that are checked separately, since a phrase may not hold
// that mark. It is converted by itself to ":", so "$^&" comes back as ";:?".
TEST_F(ServerTest, TheLayoutIsConvertedAsTheWindowsEROrCliEr) {
  const RunningServer::Answer answer =
      server_.Request("POST", "/api/layout", json{{"text", "Ghbdtn? @#$^&/|"}}.dump());
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, json({{"text", "Привет? \"№;:?./"}}));
}

TEST(ServerLimitsTest, TurnsAboveTheRateOfOneAddressAreRefused) {
  FakeClock clock;
  WebSettings settings;
  // The burst is max(1.0, 0.001) = 1, so the bucket starts with one token. It refills by the
  // steady clock, not by the fake one, so the rate must be low enough that a slow run cannot earn
  // a second token.
  settings.turns_per_second = 0.001;  // one now, the next in 1000 s
  RunningServer server(&clock, settings);
  const std::string id = server.NewConversation();
  const std::string path = "/api/conversations/" + id + "/phrases";
  EXPECT_EQ(server.Request("POST", path, Phrase("привет")).status, 200);
  const auto before = server.folder().Snapshot();
  const RunningServer::Answer refused = server.Request("POST", path, Phrase("как дела?"));
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(server.folder().Snapshot(), before);
  // The two lines are the first phrase and its reply; the refused phrase left none.
  EXPECT_EQ(server.Request("GET", "/api/conversations/" + id).body["lines"].size(), 2u);
}

TEST_F(ServerTest, OnThisMachineAloneOnlyRequestsForThisMachineAreAnswered) {
  for (const char* host :
       {"localhost", "127.0.0.1:8080", "[::1]:8080", "evil.example", "evil.example:8080", ""}) {
    SCOPED_TRACE(host);
    httplib::Client client("127.0.0.1", server_.port());
    // A Host given here replaces the one the client would send. The server drops the port before
    // comparing, so 8080 need not be its own: "[::1]:8080" becomes "::1".
    httplib::Result result = client.Get("/healthz", {{"Host", host}});
    ASSERT_TRUE(result);
    const bool ours = std::string_view(host).starts_with("localhost") ||
                      std::string_view(host).starts_with("127.") ||
                      std::string_view(host).starts_with("[::1]");
    // An empty Host names no loopback address and is refused like a foreign one.
    EXPECT_EQ(result->status, ours ? 200 : 403);
  }
}

TEST(ServerLimitsTest, AboveTheMostConversationsTheLongestIdleGoes) {
  FakeClock clock;
  WebSettings settings;
  settings.hub.max_conversations = 2;
  RunningServer server(&clock, settings);
  const std::string first = server.NewConversation();
  const std::string second = server.NewConversation();
  // A view counts as use, which leaves the second conversation as the longest idle when the third
  // needs room.
  EXPECT_EQ(server.Request("GET", "/api/conversations/" + first).status, 200);  // used again
  const std::string third = server.NewConversation();
  EXPECT_EQ(server.Request("GET", "/api/conversations/" + second).status, 404);
  EXPECT_EQ(server.Request("GET", "/api/conversations/" + first).status, 200);
  EXPECT_EQ(server.Request("GET", "/api/conversations/" + third).status, 200);
}

TEST(ServerEventsTest, AListenedConversationMakesIdleRemarks) {
  SystemClock clock;  // the remark's draw waits for the clock to move on
  WebSettings settings;
  // A short tick makes the hub look for due remarks often, so the test need not wait long.
  settings.hub.tick = std::chrono::milliseconds(5);
  RunningServer server(&clock, settings);
  const std::string id = server.NewConversation();
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(30, 0);
  std::string received;
  // The data may come in pieces, so they are gathered until the blank line that ends an event.
  // Returning false then cancels the request, so Get() reports an error even on success and its
  // result is not checked.
  client.Get(("/api/conversations/" + id + "/events").c_str(),
             [&](const char* data, size_t length) {
               received.append(data, length);
               return received.find("\n\n") == std::string::npos;
             });
  ASSERT_TRUE(received.starts_with("event: remark\ndata: ")) << received;
  // The prefix is 20 characters: 13 for "event: remark", one line break and 6 for "data: ". What
  // remains up to the blank line is the JSON.
  const std::string data = received.substr(20, received.find("\n\n") - 20);
  const json remark = json::parse(data, nullptr, false);
  EXPECT_EQ(remark.value("colour", ""), "#000000");
  // The remark is in the view, not in what a reply turn sees as its own.
  const json lines = server.Request("GET", "/api/conversations/" + id).body["lines"];
  // More remarks may have been made since the first event, so only a minimum is certain; the first
  // line must be the one received.
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0], remark);
}

TEST(ServerEventsTest, StreamsAreBoundedAndEndWithTheirConversation) {
  FakeClock clock;
  WebSettings settings;
  settings.max_streams = 1;
  RunningServer server(&clock, settings);
  const std::string id = server.NewConversation();
  const std::string events = "/api/conversations/" + id + "/events";
  // Written by the listener's thread and read by this one, hence atomic.
  std::atomic<bool> opened = false;
  std::thread listener([&] {
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(60, 0);
    httplib::Result result = client.Get(
        events, httplib::Headers{},
        [&](const httplib::Response& response) {
          // This handler runs once the headers have arrived, before any body. By then the server
          // has taken the only stream slot, so the next request for events must be refused.
          opened = true;
          return response.status == 200;
        },
        [](const char*, size_t) { return true; });
    // When the conversation ends, the provider calls sink.done(), which closes the chunked body
    // properly and lets Get() succeed.
    EXPECT_TRUE(result);  // ended by the server, not cut off
  });
  // A limit on the wait, so that a stream that does not open fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!opened && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(opened);
  EXPECT_EQ(server.Request("GET", events).status, 503);
  EXPECT_EQ(server.Request("POST", "/api/conversations/" + id + "/end", "{}").status, 200);
  listener.join();  // the stream ended with its conversation
}

// The turns of many conversations at once, saved in batches, and then
// their exits leave exactly the files that the same turns and exits one at
// a time through besedka-cli's session leave, and each reply is the one
// that session gives.
TEST(ServerGroupCommitTest, BatchedTurnsLeaveWhatTheSameTurnsOneAtATimeLeave) {
  FakeClock clock;
  // The server and the replay share this clock, so whatever depends on the time comes out the same
  // in both.
  clock.Set(37'000'123);
  WebSettings settings;
  settings.turns_per_second = 1e6;  // every client here has one address
  RunningServer server(&clock, settings);
  TempDataFolder replay_folder;
  replay_folder.CopyBase(BESEDKA_STARTER_DATA);

  constexpr int kConversations = 6;
  constexpr int kTurns = 5;
  std::vector<std::string> ids;
  for (int c = 0; c < kConversations; ++c) ids.push_back(server.NewConversation());
  struct Applied {
    std::string id;
    std::string phrase;  // Windows-1251
  };
  std::mutex applied_mutex;
  std::vector<Applied> applied;
  // The clients race, so the order in which the hub applied their turns is known only here. It
  // must be set before the first phrase is sent, as the replay needs every turn.
  server.server().hub().set_turn_observer([&](const std::string& id, const std::string& phrase) {
    std::lock_guard lock(applied_mutex);
    applied.push_back({id, phrase});
  });
  std::map<std::pair<std::string, std::string>, std::string> replies;  // (id, phrase) -> reply
  std::mutex replies_mutex;

  // The folder is held until every first turn has been given to the
  // engine: those it has not begun when the lock comes wait and form a batch.
  DataFolderLock other_program(server.folder().path() + "/Base");
  // Turns need this lock, so they pile up while the test holds it.
  ASSERT_TRUE(other_program.Lock());
  std::vector<std::thread> clients;
  for (int c = 0; c < kConversations; ++c) {
    // The number is captured by value because the loop goes on changing it while the thread runs;
    // the rest is shared by reference.
    clients.emplace_back([&, c] {
      for (int t = 0; t < kTurns; ++t) {
        // The client and turn numbers make each phrase unique, so (id, phrase) identifies one
        // reply.
        const std::string phrase =
            "Собеседник " + std::to_string(c) + " говорит фразу " + std::to_string(t);
        const RunningServer::Answer answer =
            server.Request("POST", "/api/conversations/" + ids[c] + "/phrases", Phrase(phrase));
        EXPECT_EQ(answer.status, 200) << answer.raw;
        std::lock_guard lock(replies_mutex);
        // Stored under the Windows-1251 form, the one the observer records, so the replay can look
        // it up.
        replies[{ids[c], W(phrase)}] = answer.body.value("reply", "");
      }
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Each client waits for its answer before sending again, so at most six turns can be waiting:
  // reaching six means all clients have sent their first.
  while (server.server().hub().waiting() < static_cast<size_t>(kConversations) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  other_program.Unlock();
  for (std::thread& client : clients) client.join();
  // Each ends with its log block, one after another.
  for (const std::string& id : ids) {
    // Sent in the order of `ids`, which the replay repeats, because the log blocks are written in
    // that order.
    EXPECT_EQ(server.Request("POST", "/api/conversations/" + id + "/end", "{}").status, 200);
  }
  // Joins the serving thread before `applied` is read without its lock. The server object itself
  // remains, so the hub can still be asked for its figures.
  server.Stop();
  // If every batch had held one turn, equal files would say nothing about batching.
  EXPECT_GT(server.server().hub().largest_batch(), 1u);
  ASSERT_EQ(applied.size(), static_cast<size_t>(kConversations * kTurns));

  // The same turns in the same order, each conversation a session of its own.
  class Quiet : public CliOutput {
   public:
    // Keeps only the latest line, which is read right after each phrase; a warning fails the test.
    void Say(const std::string& line) override { last = line; }
    void Warn(const std::string& line) override { ADD_FAILURE() << line; }
    std::string last;
  };
  RealDisk disk(replay_folder.path());
  Random random;
  std::map<std::string, std::unique_ptr<Conversation>> conversations;
  // The sessions hold pointers to the conversations, so they are declared later and destroyed
  // first.
  std::map<std::string, std::unique_ptr<CliSession>> sessions;
  Quiet output;
  for (const std::string& id : ids) {
    conversations[id] = std::make_unique<Conversation>(&disk, &clock, &random);
    sessions[id] = std::make_unique<CliSession>(conversations[id].get(), &output,
                                                CliSession::Protocol::kJson, false);
  }
  for (const Applied& turn : applied) {
    SCOPED_TRACE(Cp1251ToUtf8(turn.phrase));
    // A session reads UTF-8 lines like those typed by a user, so the recorded phrase is converted
    // back.
    sessions[turn.id]->HandleLine(Cp1251ToUtf8(turn.phrase));
    const json line = json::parse(output.last, nullptr, false);
    const std::string reply = replies[{turn.id, turn.phrase}];
    // The default "(none)" keeps a missing reply from matching the empty string stored when the
    // server's answer had none.
    EXPECT_EQ(line.value("reply", "(none)"), reply);
  }
  for (const std::string& id : ids) sessions[id]->HandleLine("/exit");
  EXPECT_EQ(server.folder().Snapshot(), replay_folder.Snapshot());
}

}  // namespace
}  // namespace besedka
