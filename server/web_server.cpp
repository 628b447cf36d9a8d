#include "server/web_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "conversation/input_rule.h"
#include "conversation/layout_converter.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "server/page_files.h"

namespace besedka {
namespace {

using nlohmann::json;

constexpr char kJson[] = "application/json; charset=utf-8";

// The commands of one conversation, after /api/conversations/ID.
enum class Action { kView, kPhrases, kUndo, kNew, kEnd, kEvents };

struct ConversationPath {
  std::string id;
  Action action;
};

bool IsId(std::string_view text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Parses "/api/conversations/ID[/ACTION]"; false for anything else. An id
// that cannot be one of ours is the same as one that has ended.
bool ParseConversationPath(std::string_view path, ConversationPath* out, bool* is_conversation) {
  constexpr std::string_view kPrefix = "/api/conversations/";
  *is_conversation = false;
  if (!path.starts_with(kPrefix)) return false;
  path.remove_prefix(kPrefix.size());
  const size_t slash = path.find('/');
  out->id = std::string(path.substr(0, slash));
  if (slash == std::string_view::npos) {
    out->action = Action::kView;
  } else {
    static const std::map<std::string_view, Action> kActions = {{"phrases", Action::kPhrases},
                                                                {"undo", Action::kUndo},
                                                                {"new", Action::kNew},
                                                                {"end", Action::kEnd},
                                                                {"events", Action::kEvents}};
    auto it = kActions.find(path.substr(slash + 1));
    if (it == kActions.end()) return false;
    out->action = it->second;
  }
  *is_conversation = true;
  return true;
}

void Send(httplib::Response* response, const ApiAnswer& answer) {
  response->status = answer.status;
  // Texts from the files are made valid UTF-8 on their way out.
  response->set_content(answer.body.dump(-1, ' ', false, json::error_handler_t::replace), kJson);
}

ApiAnswer Error(int status, const std::string& utf8_message) {
  return ApiAnswer{status, json{{"error", utf8_message}}};
}

// The name of a refused character as the window's field names it.
std::string NameOf(char32_t c) {
  if (ClassifyInputCharacter(c) == InputCharacter::kControl) return CodePointName(c);
  std::string name = "«";
  AppendUtf8(c, &name);
  return name + "»";
}

// Why a text cannot be sent, in Russian, as the window says it; "" when it
// can, with its Windows-1251 form in `*cp1251`.
std::string Refusal(std::string_view utf8, std::string* cp1251) {
  using Verdict = PhraseCheck::Verdict;
  PhraseCheck check = CheckPhrase(utf8);
  std::string names;
  for (char32_t c : check.characters) names += (names.empty() ? "" : ", ") + NameOf(c);
  switch (check.verdict) {
    case Verdict::kSent:
      if (check.phrase.empty()) return "Пустая фраза: скажите что-нибудь.";
      *cp1251 = std::move(check.phrase);
      return std::string();
    case Verdict::kNotUtf8:
      return "Текст не в кодировке UTF-8.";
    case Verdict::kForeign:
    case Verdict::kControl:
    case Verdict::kRowMark:
      return check.characters.size() == 1 ? "Символ " + names + " не поддерживается"
                                          : "Символы " + names + " не поддерживаются";
    case Verdict::kTooLong:
      return "Фраза длиннее " + std::to_string(kMaxPhraseLength) + " символов.";
    default:
      break;
  }
  // A verdict added to the rule later is refused too, never let through,
  // naming the character it refused where it names one.
  if (!check.characters.empty())
    return "Символ " + NameOf(check.characters[0]) + " не поддерживается";
  return "Такую фразу нельзя отправить.";
}

// The one string field `name` of a JSON object body; false with the 4xx
// answer in `*error` when the body is no such object. A body must say it is
// JSON: a form of another site cannot send that type without asking.
bool TextField(const httplib::Request& request, const char* name, std::string* text,
               ApiAnswer* error) {
  const std::string type = request.get_header_value("Content-Type");
  if (!type.starts_with("application/json")) {
    *error = Error(415, "Тело запроса должно быть application/json.");
    return false;
  }
  const json parsed = json::parse(request.body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    *error = Error(400, "Тело запроса должно быть объектом JSON в UTF-8.");
    return false;
  }
  auto it = parsed.find(name);
  if (it == parsed.end() || !it->is_string()) {
    *error = Error(400, std::string("Нужно текстовое поле \"") + name + "\".");
    return false;
  }
  *text = it->get<std::string>();
  return true;
}

// Whether `host` is this machine's loopback address.
bool IsLoopback(std::string_view host) {
  return host == "localhost" || host == "::1" || host.starts_with("127.");
}

// The host name of a Host header: "name:port", "[v6]:port" or just a name.
std::string_view HostNameOf(std::string_view header) {
  if (header.starts_with("[")) return header.substr(1, header.find(']') - 1);
  return header.substr(0, header.find(':'));
}

}  // namespace

// Token buckets of turns, one per client address; addresses quiet long
// enough to have a full bucket are forgotten, so the table stays small.
struct WebServer::RateLimiter {
  using Clock = std::chrono::steady_clock;
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  double rate;
  double burst;
  std::mutex mutex;
  std::map<std::string, Bucket> buckets;

  bool Take(const std::string& address) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex);
    if (buckets.size() > 10000) {
      std::erase_if(buckets, [&](const auto& entry) {
        const double seconds = std::chrono::duration<double>(now - entry.second.at).count();
        return entry.second.tokens + seconds * rate >= burst;
      });
    }
    auto [it, added] = buckets.try_emplace(address, Bucket{burst, now});
    Bucket& bucket = it->second;
    const double seconds = std::chrono::duration<double>(now - bucket.at).count();
    bucket.tokens = std::min(burst, bucket.tokens + seconds * rate);
    bucket.at = now;
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
  }
};

// The library listens with a queue of five connections, built into Debian's
// compiled copy: when many people connect at once the rest are dropped and
// their browsers wait a second or more to try again. Listening again on the
// bound socket takes the system's longest queue instead.
class Listener : public httplib::Server {
 public:
  bool WidenQueue() { return ::listen(svr_sock_, SOMAXCONN) == 0; }
};

WebServer::WebServer(Disk* disk, Clock* clock, Random* random, WebSettings settings,
                     ConversationHub::EventLog log)
    : settings_(std::move(settings)),
      log_(std::move(log)),
      hub_(std::make_unique<ConversationHub>(disk, clock, random, settings_.hub, log_)),
      http_(std::make_unique<Listener>()),
      streams_(std::make_shared<std::atomic<size_t>>(0)),
      rates_(std::make_unique<RateLimiter>()) {
  rates_->rate = settings_.turns_per_second;
  rates_->burst = std::max(1.0, settings_.turns_per_second);

  // Each event stream holds a worker for as long as it is open, and each
  // kept-alive connection for a second after its last request: the pool has
  // one for each stream allowed and plenty for everything else.
  const size_t workers = settings_.max_streams + 64;
  http_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  http_->set_payload_max_length(kMaxBody);
  http_->set_read_timeout(5, 0);
  http_->set_write_timeout(5, 0);
  http_->set_keep_alive_timeout(1);
  http_->set_keep_alive_max_count(100);
  // A reply goes out in two writes (head, then body): without this the body
  // waits for the client's delayed acknowledgement, some 40 ms a turn.
  http_->set_tcp_nodelay(true);
  http_->set_default_headers({{"Content-Security-Policy", "default-src 'self'"},
                              {"X-Content-Type-Options", "nosniff"},
                              {"Referrer-Policy", "no-referrer"},
                              {"Cache-Control", "no-store"}});
  // The library's own refusals (a body too large, a request it cannot
  // read) get a JSON error too.
  http_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty()) return;
    const int status = response.status;
    Send(&response, Error(status, status == 413 ? "Запрос слишком велик." : "Запрос не понят."));
  });
  http_->set_exception_handler(
      [this](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        try {
          if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
          log_(Fill(Tr("error: %1"), {e.what()}));
        } catch (...) {
          log_(Fill(Tr("error: %1"), {"?"}));
        }
        Send(&response, Error(500, "Внутренняя ошибка сервера."));
      });
  const auto route = [this](const httplib::Request& request, httplib::Response& response) {
    Route(request, &response);
  };
  http_->Get(".*", route);
  http_->Post(".*", route);
  http_->Put(".*", route);
  http_->Patch(".*", route);
  http_->Delete(".*", route);
  http_->Options(".*", route);
}

WebServer::~WebServer() {
  Stop();
  hub_->Stop();
}

bool WebServer::Bind(std::string* error) {
  if (settings_.port == 0) {
    port_ = http_->bind_to_any_port(settings_.host);
  } else if (http_->bind_to_port(settings_.host, settings_.port)) {
    port_ = settings_.port;
  }
  if (port_ > 0) {
    // A short queue only slows a crowd down; it is not worth failing for.
    static_cast<Listener*>(http_.get())->WidenQueue();
    return true;
  }
  *error = Fill(Tr("cannot listen on %1:%2 (in use, or not an address of this machine)"),
                {settings_.host, std::to_string(settings_.port)});
  return false;
}

void WebServer::Serve() {
  // A stop asked for before the server listened (a signal at start-up)
  // finds nothing to stop: it is kept here instead.
  if (!stop_asked_) http_->listen_after_bind();
  hub_->Stop();
}

void WebServer::Stop() {
  stop_asked_ = true;
  hub_->CloseStreams();
  http_->stop();
}

bool WebServer::TakeTurnToken(const std::string& address) { return rates_->Take(address); }

void WebServer::Route(const httplib::Request& request, httplib::Response* response) {
  const std::string& path = request.path;
  const std::string& method = request.method;
  const bool get = method == "GET" || method == "HEAD";
  const bool post = method == "POST";
  const auto wrong_method = [&](const char* allowed) {
    response->set_header("Allow", allowed);
    Send(response, Error(405, "Этот метод здесь не годится."));
  };

  // Listening on this machine alone, the server answers only requests that
  // were meant for this machine: a page of another site whose name was
  // made to point here (DNS rebinding) gets nothing.
  if (IsLoopback(settings_.host) && !IsLoopback(HostNameOf(request.get_header_value("Host")))) {
    return Send(response, Error(403, "Сервер отвечает только на адрес этой машины."));
  }
  if (const PageFile* file = FindPageFile(path)) {
    if (!get) return wrong_method("GET, HEAD");
    response->set_content(std::string(file->bytes), file->content_type);
    return;
  }
  if (path == "/healthz") {
    if (!get) return wrong_method("GET, HEAD");
    return Send(response, ApiAnswer{200, json{{"status", "ok"}}});
  }
  if (path == "/api/conversations") {
    if (!post) return wrong_method("POST");
    return Send(response, hub_->Create());
  }
  if (path == "/api/layout") {
    if (!post) return wrong_method("POST");
    std::string text;
    ApiAnswer error;
    if (!TextField(request, "text", &text, &error)) return Send(response, error);
    // What is converted is no phrase yet: "^" is Shift+6 of the Latin
    // layout, which becomes a character a phrase may hold. So each piece
    // between the marks is checked, and the marks converted with them.
    std::string converted;
    size_t start = 0;
    for (;;) {
      const size_t mark = text.find('^', start);
      const std::string_view piece =
          std::string_view(text).substr(start, mark == std::string::npos ? mark : mark - start);
      std::string cp1251;
      if (!piece.empty()) {
        if (std::string refusal = Refusal(piece, &cp1251); !refusal.empty()) {
          return Send(response, Error(422, refusal));
        }
      }
      converted += ConvertLayout(cp1251);
      if (mark == std::string::npos) break;
      converted += ConvertLayout("^");
      start = mark + 1;
    }
    if (text.empty()) {
      std::string cp1251;
      return Send(response, Error(422, Refusal(text, &cp1251)));
    }
    if (converted.size() > kMaxPhraseLength) {
      return Send(response,
                  Error(422, "Фраза длиннее " + std::to_string(kMaxPhraseLength) + " символов."));
    }
    return Send(response, ApiAnswer{200, json{{"text", Cp1251ToUtf8(converted)}}});
  }
  ConversationPath target;
  bool is_conversation = false;
  if (!ParseConversationPath(path, &target, &is_conversation)) {
    return Send(response, Error(404, "Нет такой страницы."));
  }
  const bool reads = target.action == Action::kView || target.action == Action::kEvents;
  if (reads ? !get : !post) return wrong_method(reads ? "GET, HEAD" : "POST");
  if (!IsId(target.id)) {
    return Send(response, Error(404, "Нет такого диалога: он завершён или не начинался."));
  }
  switch (target.action) {
    case Action::kView:
      return Send(response, hub_->View(target.id));
    case Action::kEvents:
      return Events(target.id, response);
    case Action::kUndo:
      return Send(response, hub_->Undo(target.id));
    case Action::kNew:
      return Send(response, hub_->NewDialogue(target.id));
    case Action::kEnd:
      return Send(response, hub_->End(target.id));
    case Action::kPhrases:
      break;
  }
  std::string text;
  ApiAnswer error;
  if (!TextField(request, "phrase", &text, &error)) return Send(response, error);
  std::string phrase;
  if (std::string refusal = Refusal(text, &phrase); !refusal.empty()) {
    return Send(response, Error(422, refusal));
  }
  if (!TakeTurnToken(request.remote_addr)) {
    response->set_header("Retry-After", "1");
    return Send(response, Error(429, "Слишком часто: подождите немного."));
  }
  const ApiAnswer answer = hub_->Say(target.id, phrase);
  if (settings_.verbose && answer.status == 200) {
    // Replies come from the data, which anybody may have taught: their
    // control characters are shown, never sent to the terminal.
    log_(ShowControls(Fill(Tr("conversation %1: %2 -> %3"),
                           {target.id.substr(0, 8), answer.body.value("phrase", ""),
                            answer.body.value("reply", "")})));
  }
  Send(response, answer);
}

void WebServer::Events(const std::string& id, httplib::Response* response) {
  // A slot among the streams allowed, given back when the stream's
  // provider goes with its response.
  struct Slot {
    std::shared_ptr<std::atomic<size_t>> count;
    ~Slot() { --*count; }
  };
  if (++*streams_ > settings_.max_streams) {
    --*streams_;
    return Send(response, Error(503, "Слишком много открытых потоков событий."));
  }
  auto slot = std::shared_ptr<Slot>(new Slot{streams_});
  ApiAnswer answer;
  std::shared_ptr<RemarkStream> stream = hub_->Listen(id, &answer);
  if (!stream) return Send(response, answer);
  auto quiet_since =
      std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  // Exactly "text/event-stream" (always UTF-8): cpp-httplib compresses
  // any other text type for a browser that accepts it, and a compressed
  // stream holds its events back until it ends.
  response->set_chunked_content_provider(
      "text/event-stream", [stream, slot, quiet_since](size_t, httplib::DataSink& sink) {
        std::string event;
        const bool open = stream->Next(std::chrono::milliseconds(500), &event);
        const auto now = std::chrono::steady_clock::now();
        std::string out;
        if (!event.empty()) {
          out = "event: remark\ndata: " + event + "\n\n";
        } else if (!open) {
          sink.done();
          return true;
        } else if (now - *quiet_since >= std::chrono::seconds(15)) {
          // A comment now and then finds a reader that has gone away.
          out = ":\n\n";
        }
        if (out.empty()) return sink.is_writable();
        *quiet_since = now;
        return sink.write(out.data(), out.size());
      });
}

}  // namespace besedka
