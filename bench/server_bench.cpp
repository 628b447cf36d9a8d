// server_bench: talks to besedka-server over HTTP as many people at once
// would, and times each turn from the phrase sent to the reply received.
//
//   server_bench port
//     prints a TCP port of 127.0.0.1 that is free now.
//   server_bench turns PORT DIR CONVERSATIONS TURNS [LOOKUP_EVERY]
//     CONVERSATIONS people at once, each from a loopback address of its own
//     (127.0.0.2, 127.0.0.3, ...), so that the server's limit of turns per
//     address is that of one person. Each opens a conversation (one after
//     another: see OpenOneAfterAnother) and says one phrase to warm up; once
//     all have, each says TURNS phrases, one at a time: every LOOKUP_EVERY-th
//     (0: none) a phrase the knowledge base answers, from DIR/lookup.txt,
//     the others new random words (RandomWords), which no row answers, so
//     that each such turn learns and saves. Meanwhile the saves are watched in DIR/Base (inotify):
//     a save begins when its first temporary file appears and ends when Words.Dat is renamed into
//     place. Prints, for the timed turns: learn_per_s= (learning turns a second), learn_p50_ms=
//     learn_p99_ms= lookup_p50_ms= lookup_p99_ms=, learned_rows= (Words.Dat's rows after less
//     before: each learning turn adds one, a conversation's first turn none), saves=,
//     turns_per_save= (learning turns over saves), and where a batch's time goes, each the median
//     over the saves: apply_ms= from the first reply of one save to the next save's beginning (the
//     engine runs the next batch's turns, in memory), write_ms= from a save's beginning to
//     Words.Dat's rename (files written and made durable), reply_ms= from that rename to the first
//     reply received (the folder made durable, the batch's answers sent); save_share= the part of
//     the timed span from the saves' beginnings to their first replies.
//   server_bench idle PORT DIR CONVERSATIONS
//     opens CONVERSATIONS conversations, each with one turn the knowledge
//     base answers, and leaves them open.
//   server_bench warm PORT DIR PEOPLE
//     PEOPLE at once each open a conversation, say two phrases the knowledge
//     base answers and end it: the server's threads and heaps have served
//     then, and no conversation stays open.
//
// A request that fails or is refused (any status but the one expected) ends
// the run with status 1 and why on standard error.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_data.h"
#include "formats/line_list.h"
#include "formats/rtf.h"
#include "platform/cp1251.h"
#include "platform/file_io.h"

namespace besedka {
namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "server_bench: %s\n", why.c_str());
  std::exit(1);
}

// One person: an HTTP client that keeps its connection and sends from a
// loopback address of its own.
class Person {
 public:
  Person(int port, size_t index) : client_("127.0.0.1", port) {
    const std::string address =
        "127.0." + std::to_string(index / 250) + "." + std::to_string(2 + index % 250);
    in_addr local_address{};
    inet_pton(AF_INET, address.c_str(), &local_address);
    client_.set_socket_options([local_address](socket_t sock) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      local.sin_addr = local_address;
      if (bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        Fail("cannot bind a loopback address of its own");
      }
    });
    client_.set_keep_alive(true);
    // Our requests leave at once: the delays measured are the server's.
    client_.set_tcp_nodelay(true);
    client_.set_connection_timeout(10);
    client_.set_read_timeout(600);
    client_.set_write_timeout(10);
  }

  void Open() { id_ = Post("/api/conversations", json::object(), 201).at("id").get<std::string>(); }
  // `utf8_phrase` is answered with a reply.
  void Say(const std::string& utf8_phrase) {
    Post("/api/conversations/" + id_ + "/phrases", json{{"phrase", utf8_phrase}}, 200);
  }
  void End() { Post("/api/conversations/" + id_ + "/end", json::object(), 200); }

 private:
  json Post(const std::string& path, const json& body, int expected) {
    const Clock::time_point sent = Clock::now();
    httplib::Result result = client_.Post(path, body.dump(), "application/json");
    if (!result) {
      Fail(path + ": " + httplib::to_string(result.error()) + " after " +
           std::to_string(static_cast<long>(Ms(Clock::now() - sent))) + " ms");
    }
    if (result->status != expected) {
      Fail(path + ": HTTP " + std::to_string(result->status) + " " + result->body +
           (result->status == 429 ? " (start the server with --turns-per-second 1000)" : ""));
    }
    return json::parse(result->body, nullptr, false);
  }

  httplib::Client client_;
  std::string id_;
};

// People, each with a conversation opened, their connections made one
// after another: the server's listening queue holds only 5 connections
// (cpp-httplib's compiled default), and dozens made at once overflow it,
// some of them then failing after the kernel's one-second retry.
std::vector<std::unique_ptr<Person>> OpenOneAfterAnother(int port, size_t count) {
  std::vector<std::unique_ptr<Person>> people;
  for (size_t i = 0; i < count; ++i) {
    people.push_back(std::make_unique<Person>(port, i));
    people.back()->Open();
  }
  return people;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  if (lines.empty()) Fail("no phrases in " + path);
  return lines;
}

size_t KnowledgeRows(const std::string& dir) {
  std::string doc;
  if (!ReadWholeFile(dir + "/Base/Words.Dat", &doc)) Fail("cannot read " + dir + "/Base/Words.Dat");
  LineList rows;
  ReadRtf(doc, &rows);
  return rows.Count();
}

// The saves of the knowledge base, as the folder shows them.
class SaveWatch {
 public:
  struct Save {
    Clock::time_point begin;  // its first temporary file appeared
    Clock::time_point end;    // Words.Dat renamed into place
  };

  explicit SaveWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
      Fail("cannot watch " + folder);
    }
    thread_ = std::thread([this] { Watch(); });
  }
  ~SaveWatch() {
    Stop();
    close(fd_);
  }

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Once stopped.
  const std::vector<Save>& saves() const { return saves_; }

 private:
  void Watch() {
    alignas(inotify_event) char buffer[16384];
    bool saving = false;
    Save save;
    while (!stop_) {
      pollfd fds = {fd_, POLLIN, 0};
      if (poll(&fds, 1, 50) <= 0) continue;
      const Clock::time_point now = Clock::now();
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        const std::string name = event->len > 0 ? event->name : "";
        if ((event->mask & IN_CREATE) && IsTemporaryName(name) && !saving) {
          saving = true;
          save.begin = now;
        } else if ((event->mask & IN_MOVED_TO) && name == "Words.Dat" && saving) {
          saving = false;
          save.end = now;
          saves_.push_back(save);
        }
      }
    }
  }

  int fd_;
  std::atomic<bool> stop_ = false;
  std::vector<Save> saves_;
  std::thread thread_;
};

// The p-th percentile, nearest rank; 0 for none.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t rank = static_cast<size_t>(std::ceil(p / 100 * static_cast<double>(values.size())));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

int Turns(int port, const std::string& dir, size_t conversations, size_t turns,
          size_t lookup_every) {
  const std::vector<std::string> lookups = ReadLines(dir + "/lookup.txt");
  const size_t rows_before = KnowledgeRows(dir);
  std::mutex mutex;
  std::vector<double> learn_ms, lookup_ms;
  std::vector<Clock::time_point> learn_replies;  // when each learning turn's reply came
  Clock::time_point start;
  std::barrier ready(static_cast<std::ptrdiff_t>(conversations),
                     [&]() noexcept { start = Clock::now(); });
  SaveWatch watch(dir + "/Base");
  const std::vector<std::unique_ptr<Person>> people = OpenOneAfterAnother(port, conversations);
  std::vector<std::thread> threads;
  const uint64_t seed = std::random_device{}();
  for (size_t c = 0; c < conversations; ++c) {
    threads.emplace_back([&, c] {
      Person& person = *people[c];
      RandomWords words(seed + c);
      person.Say(Cp1251ToUtf8(words.Next()));
      ready.arrive_and_wait();
      std::vector<double> learned, looked_up;
      std::vector<Clock::time_point> replies;
      for (size_t t = 1; t <= turns; ++t) {
        const bool lookup = lookup_every > 0 && t % lookup_every == 0;
        // Each person asks other known phrases, so that none repeats itself.
        const std::string phrase =
            lookup ? lookups[(c * 7919 + t) % lookups.size()] : Cp1251ToUtf8(words.Next());
        const Clock::time_point sent = Clock::now();
        person.Say(phrase);
        const Clock::time_point received = Clock::now();
        (lookup ? looked_up : learned).push_back(Ms(received - sent));
        if (!lookup) replies.push_back(received);
      }
      std::lock_guard lock(mutex);
      learn_ms.insert(learn_ms.end(), learned.begin(), learned.end());
      lookup_ms.insert(lookup_ms.end(), looked_up.begin(), looked_up.end());
      learn_replies.insert(learn_replies.end(), replies.begin(), replies.end());
    });
  }
  for (std::thread& thread : threads) thread.join();
  const Clock::time_point end = Clock::now();
  watch.Stop();
  // A conversation's first turn has no reply before it to answer: it learns nothing.
  const long learned_rows = static_cast<long>(KnowledgeRows(dir)) - static_cast<long>(rows_before);

  // The saves within the timed span, each with the first reply after it.
  std::sort(learn_replies.begin(), learn_replies.end());
  std::vector<double> apply_ms, write_ms, reply_ms;
  double saving = 0;
  Clock::time_point last_reply{};  // the previous save's first reply
  size_t saves = 0;
  for (const SaveWatch::Save& save : watch.saves()) {
    if (save.begin < start) continue;
    ++saves;
    auto reply = std::lower_bound(learn_replies.begin(), learn_replies.end(), save.end);
    if (reply == learn_replies.end()) break;
    write_ms.push_back(Ms(save.end - save.begin));
    reply_ms.push_back(Ms(*reply - save.end));
    saving += Ms(*reply - save.begin);
    if (last_reply != Clock::time_point{}) {
      apply_ms.push_back(std::max(0.0, Ms(save.begin - last_reply)));
    }
    last_reply = *reply;
  }
  const double span_ms = Ms(end - start);
  std::printf(
      "learn_per_s=%.1f learn_p50_ms=%.2f learn_p99_ms=%.2f lookup_p50_ms=%.2f "
      "lookup_p99_ms=%.2f learn_turns=%zu lookup_turns=%zu learned_rows=%ld span_ms=%.0f "
      "saves=%zu turns_per_save=%.1f apply_ms=%.2f write_ms=%.2f reply_ms=%.2f "
      "save_share=%.3f\n",
      static_cast<double>(learn_ms.size()) * 1000 / span_ms, Percentile(learn_ms, 50),
      Percentile(learn_ms, 99), Percentile(lookup_ms, 50), Percentile(lookup_ms, 99),
      learn_ms.size(), lookup_ms.size(), learned_rows, span_ms, saves,
      saves == 0 ? 0.0 : static_cast<double>(learn_ms.size()) / static_cast<double>(saves),
      Percentile(apply_ms, 50), Percentile(write_ms, 50), Percentile(reply_ms, 50),
      saving / span_ms);
  return 0;
}

// A few people share the conversations, each opening one after another
// and saying one phrase in each; or (`warm_only`) each person has one,
// says two phrases and ends it.
int Idle(int port, const std::string& dir, size_t conversations, bool warm_only) {
  const std::vector<std::string> lookups = ReadLines(dir + "/lookup.txt");
  if (warm_only) {
    // Each person talks as soon as its connection is made, while the next
    // ones connect: a connection left idle would be closed by the server.
    std::vector<std::thread> threads;
    for (size_t p = 0; p < conversations; ++p) {
      auto person = std::make_shared<Person>(port, p);
      person->Open();
      threads.emplace_back([&lookups, person, p] {
        person->Say(lookups[p % lookups.size()]);
        person->Say(lookups[(p + 1) % lookups.size()]);
        person->End();
      });
    }
    for (std::thread& thread : threads) thread.join();
    return 0;
  }
  const size_t count = std::min<size_t>(conversations, 4);
  const std::vector<std::unique_ptr<Person>> people = OpenOneAfterAnother(port, count);
  std::vector<std::thread> threads;
  for (size_t p = 0; p < count; ++p) {
    threads.emplace_back([&, p] {
      Person& person = *people[p];
      for (size_t c = p; c < conversations; c += count) {
        if (c != p) person.Open();
        person.Say(lookups[c % lookups.size()]);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return 0;
}

int FreePort() {
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (sock < 0 || bind(sock, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    Fail("no free port");
  }
  std::printf("%d\n", ntohs(address.sin_port));
  close(sock);
  return 0;
}

int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const auto number = [&](int i) { return std::strtoull(argv[i], nullptr, 10); };
  if (command == "port" && argc == 2) return FreePort();
  if (command == "turns" && (argc == 6 || argc == 7)) {
    return Turns(static_cast<int>(number(2)), argv[3], number(4), number(5),
                 argc == 7 ? number(6) : 0);
  }
  if ((command == "idle" || command == "warm") && argc == 5) {
    return Idle(static_cast<int>(number(2)), argv[3], number(4), command == "warm");
  }
  std::fprintf(stderr,
               "usage: server_bench port\n"
               "       server_bench turns PORT DIR CONVERSATIONS TURNS [LOOKUP_EVERY]\n"
               "       server_bench idle PORT DIR CONVERSATIONS\n"
               "       server_bench warm PORT DIR PEOPLE\n");
  return 2;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) { return besedka::Run(argc, argv); }
