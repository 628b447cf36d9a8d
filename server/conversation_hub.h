// Many conversations, one knowledge base: the web server's core without
// HTTP. Each conversation keeps its own dialogue (view, transcript, turn
// state); all of them share one Conversation, and so one reply engine, its
// buffers and the files, swapping their dialogue into it for each command.
//
// Every command runs on one engine thread, one at a time, in the order the
// commands arrive. Commands that arrive while the engine works, or while it
// saves, wait and then run as one batch whose changed files are saved
// together (BatchDisk): the folder's lock is held from the batch's first
// turn until its save is durable. A command's answer is given only once the
// batch that holds it is saved, so no reply anyone has seen is lost by a
// crash or a power cut. When that save fails, every command of the batch
// that changed files answers with the error and its conversation is as it
// was before it.
#ifndef BESEDKA_SERVER_CONVERSATION_HUB_H_
#define BESEDKA_SERVER_CONVERSATION_HUB_H_

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "conversation/conversation.h"
#include "server/batch_disk.h"

namespace besedka {

struct HubSettings {
  // A conversation nobody used (no command, no open event stream) for this
  // long is dropped, as the window's close box drops it: no log block.
  std::chrono::steady_clock::duration idle_limit = std::chrono::minutes(30);
  // Above this many, the conversation idle longest is dropped first.
  size_t max_conversations = 10000;
  // A conversation's view holds at most this many lines; a turn that would
  // pass it is refused (a new dialogue or the exit makes room).
  size_t max_view_lines = 1000;
  // The idle-remark timer's period: the window's 1000 ms (tests shorten it).
  std::chrono::milliseconds tick{1000};
  // Most commands one batch takes, so that one save never waits for ever more.
  size_t max_batch = 256;
};

// The answer to one command: an HTTP status and a JSON body (UTF-8).
struct ApiAnswer {
  int status = 200;
  nlohmann::json body = nlohmann::json::object();
};

// The idle remarks of one conversation, for one open event stream. Thread-safe.
class RemarkStream {
 public:
  // Waits at most `timeout` for the next remark (JSON text of {"text",
  // "colour"}). False once the stream is closed (its conversation ended or
  // the server stops) and nothing is left to send; `*event` is then empty.
  // True otherwise, with `*event` empty when nothing came in time.
  bool Next(std::chrono::milliseconds timeout, std::string* event);
  void Push(std::string event);
  void Close();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> events_;
  bool closed_ = false;
};

class ConversationHub {
 public:
  // One line per event (UTF-8, no line break): errors, dropped conversations.
  using EventLog = std::function<void(const std::string&)>;

  // `disk`, `clock` and `random` must outlive the hub; `disk` is the real
  // one, which the hub batches. Starts the engine thread.
  ConversationHub(Disk* disk, Clock* clock, Random* random, HubSettings settings, EventLog log);
  // Stop(), if not done.
  ~ConversationHub();
  ConversationHub(const ConversationHub&) = delete;
  ConversationHub& operator=(const ConversationHub&) = delete;

  // The commands. Each waits for its answer; after Stop each answers 503.
  // Texts in and out are UTF-8; `phrase` has passed the input rule already
  // and is Windows-1251.
  ApiAnswer Create();                     // 201 {"id", "colours"}
  ApiAnswer View(const std::string& id);  // {"lines": [{"text", "colour"}...]}
  ApiAnswer Say(const std::string& id, const std::string& cp1251_phrase);
  ApiAnswer Undo(const std::string& id);
  ApiAnswer NewDialogue(const std::string& id);
  // The exit ("Выход"): appends the log block, then the conversation ends.
  ApiAnswer End(const std::string& id);
  // An event stream of the conversation's idle remarks; null, with the
  // 404 in `*answer`, for an unknown id. Only conversations with an open
  // stream tick: without a listener nobody would hear a remark.
  std::shared_ptr<RemarkStream> Listen(const std::string& id, ApiAnswer* answer);

  // Ends every event stream at once (the server is stopping; their
  // workers are needed to finish).
  void CloseStreams();
  // Takes no more commands, runs and saves those queued, then drops every
  // open conversation without a log block. Idempotent.
  void Stop();

  // For tests: called on the engine thread with the id and the phrase
  // (Windows-1251) of every turn, in the order the turns were applied.
  void set_turn_observer(std::function<void(const std::string&, const std::string&)> observer);
  // How many commands have been given and not yet answered.
  size_t waiting() const;
  // How many batches were saved, and the most turns one of them held.
  size_t batches_saved() const;
  size_t largest_batch() const;
  // The colours a new conversation shows its lines in.
  static nlohmann::json ColoursJson(const Colours& colours);

 private:
  using SteadyTime = std::chrono::steady_clock::time_point;
  struct Open {
    Dialogue dialogue;
    SteadyTime last_used;
    std::vector<std::weak_ptr<RemarkStream>> streams;
  };
  // What a command did, for the batch's end.
  struct Outcome {
    Outcome() = default;
    explicit Outcome(ApiAnswer a) : answer(std::move(a)) {}
    ApiAnswer answer;
    std::function<void()> undo;       // when its batch's save fails
    std::function<void()> committed;  // when it succeeds
    bool changed_files = false;
  };
  struct Job {
    std::function<Outcome()> run;
    std::promise<ApiAnswer> answer;
    bool turn = false;
  };

  ApiAnswer Submit(std::function<Outcome()> run, bool turn = false);
  void Loop();
  void RunBatch(std::vector<Job>* batch);
  void Tick(SteadyTime now);
  Open* Find(const std::string& id);
  void Drop(const std::string& id);
  // Runs `command` with the conversation's dialogue swapped in.
  template <typename F>
  auto With(Open* open, F command);

  Outcome DoCreate();
  Outcome DoSay(const std::string& id, const std::string& phrase);
  Outcome DoEnd(const std::string& id);

  BatchDisk disk_;
  Clock* clock_;
  HubSettings settings_;
  EventLog log_;
  Conversation conversation_;                          // the shared one; engine thread only
  std::map<std::string, std::unique_ptr<Open>> open_;  // engine thread only
  std::function<void(const std::string&, const std::string&)> turn_observer_;
  bool remark_failing_ = false;  // report a missing remark file once per run of failures

  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  size_t waiting_ = 0;
  size_t batches_saved_ = 0;
  size_t largest_batch_ = 0;
  std::thread engine_;
};

// "#rrggbb".
std::string ColourText(Rgb colour);

}  // namespace besedka

#endif  // BESEDKA_SERVER_CONVERSATION_HUB_H_
