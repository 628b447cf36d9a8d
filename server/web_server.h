// besedka-server's HTTP side: the page, the JSON API and the event streams
// of idle remarks, over cpp-httplib's thread pool. Request threads only
// check, parse and wait; every command runs on the hub's engine thread.
//
// Everything a request brings is bounded before it reaches the hub: the
// body (4 KB, else 413), the header (the library's own 8 KB per line), the
// time a connection may stay silent while reading or writing, the turns per
// second of one client address (429 above), and the number of open event
// streams (503 above), each of which holds a worker of the pool.
#ifndef BESEDKA_SERVER_WEB_SERVER_H_
#define BESEDKA_SERVER_WEB_SERVER_H_

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "server/conversation_hub.h"

namespace httplib {
class Server;
class Request;
class Response;
}  // namespace httplib

namespace besedka {

struct WebSettings {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port (tests)
  double turns_per_second = 5;
  size_t max_streams = 64;
  bool verbose = false;  // log every turn's phrase and reply
  HubSettings hub;
};

// The largest request body taken.
inline constexpr size_t kMaxBody = 4096;

class WebServer {
 public:
  // `disk`, `clock` and `random` must outlive the server; see ConversationHub.
  WebServer(Disk* disk, Clock* clock, Random* random, WebSettings settings,
            ConversationHub::EventLog log);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Opens the listening socket. False, with `*error` (UTF-8) saying why,
  // when the address cannot be had.
  bool Bind(std::string* error);
  // The port listened on, once bound.
  int port() const { return port_; }
  // Serves until Stop; returns once the requests under way are answered,
  // the hub has saved what they changed and dropped the open conversations.
  void Serve();
  // From any thread (a signal's): ends the event streams and stops taking
  // connections; Serve then returns.
  void Stop();

  ConversationHub& hub() { return *hub_; }

 private:
  void Route(const httplib::Request& request, httplib::Response* response);
  void Events(const std::string& id, httplib::Response* response);
  bool TakeTurnToken(const std::string& address);

  WebSettings settings_;
  ConversationHub::EventLog log_;
  std::unique_ptr<ConversationHub> hub_;
  std::unique_ptr<httplib::Server> http_;
  int port_ = 0;
  std::atomic<bool> stop_asked_ = false;
  std::shared_ptr<std::atomic<size_t>> streams_;
  struct RateLimiter;
  std::unique_ptr<RateLimiter> rates_;
};

}  // namespace besedka

#endif  // BESEDKA_SERVER_WEB_SERVER_H_
