/*
 * Runs all conversations on one engine thread. Public calls wrap their work in a job, which Submit
 * queues and waits for; Loop gathers the queued jobs into batches, and RunBatch runs them, commits
 * their file changes together and only then hands out the answers. A single Conversation serves
 * every client: With swaps the client's dialogue in for one command and out again. The open
 * conversations are touched on the engine thread alone and need no lock, while the mutex guards
 * the queue, the stop flag and the counters. Between batches Tick drops idle conversations and
 * pushes remarks to listening streams.
 */
#include "server/conversation_hub.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "appearance/appearance.h"
#include "conversation/idle_remarks.h"
#include "options/messages.h"
#include "platform/cp1251.h"
#include "platform/file_error.h"

namespace besedka {
namespace {

using nlohmann::json;

// 128 bits from the kernel's generator, in hex: nobody can guess another
// user's conversation. Throws std::runtime_error when the kernel gives none.
std::string NewId() {
  unsigned char bytes[16];
  size_t got = 0;
  // The kernel may give fewer bytes than asked, or a signal may interrupt the call, so the loop
  // goes on from `got` until all 16 are there.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("getrandom failed");
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    // High half first: byte 0x3f becomes "3f", so the 16 bytes give 32 characters.
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

ApiAnswer Error(int status, const std::string& utf8_message) {
  return ApiAnswer{status, json{{"error", utf8_message}}};
}

ApiAnswer NoSuchConversation() {
  return Error(404, "Нет такого диалога: он завершён или не начинался.");
}

std::string Utf8(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

// A file error's message (Windows-1251, program paths) as people read it.
std::string Shown(std::string_view cp1251) { return UnixPaths(Cp1251ToUtf8(cp1251)); }

}  // namespace

std::string ColourText(Rgb colour) {
  // Room for '#', six digits and the closing zero; the mask below keeps the number from needing
  // more digits. 0xFF8000 gives "#ff8000".
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour & 0xFFFFFF));
  return text;
}

json ConversationHub::ColoursJson(const Colours& colours) {
  return json{{"user", ColourText(colours.user)},
              {"cpu", ColourText(colours.cpu)},
              {"remark", ColourText(colours.general)},
              {"background", ColourText(DesignPaint(ColourTarget::kViewBackground).rgb)}};
}

// Three results: true with an event, true with an empty string when the timeout passed, and false
// once the stream is closed and its queue is drained. Events pushed before Close are thus still
// delivered.
bool RemarkStream::Next(std::chrono::milliseconds timeout, std::string* event) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return closed_ || !events_.empty(); });
  event->clear();
  if (!events_.empty()) {
    *event = std::move(events_.front());
    events_.pop_front();
    return true;
  }
  return !closed_;
}

void RemarkStream::Push(std::string event) {
  {
    std::lock_guard lock(mutex_);
    // A reader that stopped reading must not make the queue grow without end.
    if (events_.size() >= 16) events_.pop_front();
    events_.push_back(std::move(event));
  }
  // Notified after the mutex is released, so the woken reader does not run straight into a held
  // lock.
  changed_.notify_all();
}

void RemarkStream::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

ConversationHub::ConversationHub(Disk* disk, Clock* clock, Random* random, HubSettings settings,
                                 EventLog log)
    : disk_(disk),
      clock_(clock),
      settings_(settings),
      log_(std::move(log)),
      conversation_(&disk_, clock, random) {
  // Started in the body, when every member is constructed, because Loop uses them at once.
  engine_ = std::thread([this] { Loop(); });
}

// The engine thread must be joined before the members it uses are destroyed.
ConversationHub::~ConversationHub() { Stop(); }

void ConversationHub::set_turn_observer(
    std::function<void(const std::string&, const std::string&)> observer) {
  // Set through the queue because DoSay reads the observer on the engine thread, so no turn can
  // run while it is being replaced. Once the hub is stopping, Submit refuses and the old observer
  // stays.
  Submit([&] {
    turn_observer_ = std::move(observer);
    return Outcome{};
  });
}

// Counts callers from the moment their job is queued until they hold the answer, so jobs of the
// batch now running are included.
size_t ConversationHub::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

size_t ConversationHub::batches_saved() const {
  std::lock_guard lock(mutex_);
  return batches_saved_;
}

size_t ConversationHub::largest_batch() const {
  std::lock_guard lock(mutex_);
  return largest_batch_;
}

// Blocks the caller until the job's batch is finished, which is why jobs may capture the caller's
// locals by reference. Never call it on the engine thread: it would wait for an answer that only
// this thread can give.
ApiAnswer ConversationHub::Submit(std::function<Outcome()> run, bool turn) {
  std::future<ApiAnswer> answer;
  {
    std::lock_guard lock(mutex_);
    // Checked under the same lock as the push. Loop ends only when it sees the stop flag and an
    // empty queue together, so a job accepted here is still run and answered.
    if (stopping_) return Error(503, "Сервер останавливается.");
    Job& job = queue_.emplace_back();
    job.run = std::move(run);
    job.turn = turn;
    // Taken before the lock is released: afterwards the engine may move the job out of the queue,
    // and `job` would dangle.
    answer = job.answer.get_future();
    ++waiting_;
  }
  queued_.notify_one();
  ApiAnswer given = answer.get();
  std::lock_guard lock(mutex_);
  --waiting_;
  return given;
}

void ConversationHub::Stop() {
  {
    std::lock_guard lock(mutex_);
    // A repeated call, such as the destructor's after an explicit Stop, finds the thread joined
    // and has nothing left to do.
    if (stopping_ && !engine_.joinable()) return;
    stopping_ = true;
  }
  queued_.notify_one();
  // A thread cannot join itself, hence the comparison of ids.
  if (engine_.joinable() && engine_.get_id() != std::this_thread::get_id()) engine_.join();
}

void ConversationHub::CloseStreams() {
  // Closes the streams but keeps the conversations open. It goes through the queue because the
  // open conversations belong to the engine thread; once the hub is stopping this is refused, and
  // Loop closes the streams as it ends.
  Submit([this] {
    for (auto& [id, open] : open_) {
      for (const auto& weak : open->streams) {
        if (auto stream = weak.lock()) stream->Close();
      }
    }
    return Outcome{};
  });
}

void ConversationHub::Loop() {
  auto next_tick = std::chrono::steady_clock::now() + settings_.tick;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Wakes for a job, for the stop, or when the next tick is due, whichever comes first.
    queued_.wait_until(lock, next_tick, [&] { return stopping_ || !queue_.empty(); });
    // The timer keeps its pace under load too: a tick comes between batches.
    const auto now = std::chrono::steady_clock::now();
    if (now >= next_tick && !stopping_) {
      // Released during the tick, and during a batch below, so that callers can go on queueing.
      lock.unlock();
      Tick(now);
      lock.lock();
      // With a tick of 1 s due at 10.0 and the engine free only at 13.5, one tick runs; 11.0 is
      // already past, so the next is due at 14.5.
      next_tick += settings_.tick;
      // Ticks missed while the engine was busy are not made up at once.
      if (next_tick < now) next_tick = now + settings_.tick;
    }
    if (!queue_.empty()) {
      std::vector<Job> batch;
      while (!queue_.empty() && batch.size() < settings_.max_batch) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      lock.unlock();
      RunBatch(&batch);
      lock.lock();
      continue;  // what came meanwhile forms the next batch
    }
    // Reached only with an empty queue: jobs accepted before the stop are finished and saved
    // first.
    if (stopping_) break;
  }
  lock.unlock();
  // The server stops: the open conversations go as the close box lets them.
  for (auto& [id, open] : open_) {
    for (const auto& weak : open->streams) {
      if (auto stream = weak.lock()) stream->Close();
    }
  }
  if (!open_.empty()) {
    log_(Fill(TrN("dropped %1 open conversation without a log block",
                  "dropped %1 open conversations without a log block", open_.size()),
              {std::to_string(open_.size())}));
  }
  open_.clear();
}

// The order matters: run the jobs, commit, undo what could not be saved, run the `committed`
// actions, and give the answers last, so that no client hears of a change before its save was
// tried.
void ConversationHub::RunBatch(std::vector<Job>* batch) {
  std::vector<Outcome> outcomes;
  outcomes.reserve(batch->size());
  size_t turns = 0;
  for (Job& job : *batch) {
    const size_t held = disk_.saves_held();
    try {
      outcomes.push_back(job.run());
    } catch (const std::exception& e) {
      log_(Fill(Tr("error: %1"), {e.what()}));
      outcomes.push_back(Outcome(Error(500, "Внутренняя ошибка сервера.")));
    }
    // Recorded for a job that threw as well: the saves it made before the error are still part of
    // the batch.
    outcomes.back().changed_files = disk_.saves_held() != held;
    if (job.turn) ++turns;
  }
  bool saved = true;
  // Asked before Commit, which ends the batch and would make this false.
  const bool had_batch = disk_.InBatch();
  std::string failure;
  try {
    disk_.Commit();
  } catch (const FileError& e) {
    failure = Shown(e.what());
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) {
    saved = false;
    log_(Fill(Tr("error: %1"), {failure}));
    // Newest first. If two turns of one dialogue grew its view from 4 lines to 6 and then 8,
    // undoing the second restores the state at 6 and the first that at 4. In the other order the
    // second turn's snapshot, which contains the unsaved first turn, would be restored last.
    for (size_t i = outcomes.size(); i-- > 0;) {
      Outcome& outcome = outcomes[i];
      // Jobs that saved nothing keep their answers.
      if (!outcome.changed_files) continue;
      if (outcome.undo) outcome.undo();
      outcome.answer = Error(500, failure);
      // Without its `committed` action, a conversation whose log block was lost stays open, and
      // its user can end it again.
      outcome.committed = nullptr;
    }
  }
  // A save in place whose flush the disk did not confirm is no failure (the
  // change is made; a client told otherwise would make it twice), but a
  // power cut may still undo it: the server's log and the answers say so.
  bool unconfirmed = false;
  for (const std::string& path : disk_.TakeUnconfirmedSaves()) {
    unconfirmed = true;
    log_(Fill(Tr("%1 is saved, but the disk did not confirm it, so a power cut may still undo "
                 "it"),
              {Shown(path)}));
  }
  if (unconfirmed) {
    for (Outcome& outcome : outcomes) {
      if (outcome.changed_files && outcome.answer.status < 300) {
        outcome.answer.body["warning"] =
            "Сохранено, но диск не подтвердил запись: отключение питания ещё может её отменить.";
      }
    }
  }
  // Done before the answers are given, so a client told that its conversation ended cannot still
  // find it open.
  for (Outcome& outcome : outcomes) {
    if (outcome.committed) outcome.committed();
  }
  {
    std::lock_guard lock(mutex_);
    // Batches that saved nothing are not counted here, and the largest batch is measured in turns,
    // not in jobs.
    if (had_batch && saved) ++batches_saved_;
    if (turns > largest_batch_) largest_batch_ = turns;
  }
  for (size_t i = 0; i < batch->size(); ++i) (*batch)[i].answer.set_value(outcomes[i].answer);
}

// Looking a conversation up also counts as using it, which puts off its idle drop.
ConversationHub::Open* ConversationHub::Find(const std::string& id) {
  auto it = open_.find(id);
  if (it == open_.end()) return nullptr;
  it->second->last_used = std::chrono::steady_clock::now();
  return it->second.get();
}

void ConversationHub::Drop(const std::string& id) {
  auto it = open_.find(id);
  // An unknown id is fine: two End calls in one batch both ask for the drop, and the second finds
  // nothing.
  if (it == open_.end()) return;
  for (const auto& weak : it->second->streams) {
    if (auto stream = weak.lock()) stream->Close();
  }
  // `id` may be the key of this very entry, as when DoCreate calls, so it must not be used after
  // the erase.
  open_.erase(it);
}

// Runs `command` with the conversation's own dialogue in place. The same swap made again puts both
// back, and the guard's destructor makes it even when the command throws. The deduced return type
// requires this definition to stay above its callers.
template <typename F>
auto ConversationHub::With(Open* open, F command) {
  struct SwapBack {
    Conversation* conversation;
    Dialogue* dialogue;
    ~SwapBack() { conversation->SwapDialogue(dialogue); }
  };
  conversation_.SwapDialogue(&open->dialogue);
  SwapBack back{&conversation_, &open->dialogue};
  return command();
}

void ConversationHub::Tick(SteadyTime now) {
  std::vector<std::string> idle;
  for (auto& [id, open] : open_) {
    // The hub holds streams weakly: one expires when its reader lets go of it.
    std::erase_if(open->streams, [](const auto& weak) { return weak.expired(); });
    if (!open->streams.empty()) {
      open->last_used = now;  // somebody is there, listening
    } else if (now - open->last_used >= settings_.idle_limit) {
      // Only noted here, since Drop erases from the map this loop is walking.
      idle.push_back(id);
    }
  }
  for (const std::string& id : idle) Drop(id);
  if (!idle.empty()) {
    log_(Fill(TrN("dropped %1 idle conversation without a log block",
                  "dropped %1 idle conversations without a log block", idle.size()),
              {std::to_string(idle.size())}));
  }

  for (auto& [id, open] : open_) {
    if (open->streams.empty()) continue;
    TurnState& state = open->dialogue.state;
    // Below the least threshold no draw can make a remark, and every draw
    // reseeds first: counting is all such a tick does.
    if (state.idle_counter + 1 < kMinIdleThreshold) {
      ++state.idle_counter;
      continue;
    }
    bool remark = false;
    try {
      remark = With(open.get(), [&] { return conversation_.IdleTick(); });
      remark_failing_ = false;
    } catch (const FileError& e) {
      // Logged once for a run of failures, not at every tick; the next IdleTick that does not
      // throw clears the flag.
      if (!remark_failing_) log_(Fill(Tr("error: %1"), {Shown(e.what())}));
      remark_failing_ = true;
    }
    if (!remark) continue;
    const DialogueView& view = open->dialogue.view;
    const size_t last = view.Count() - 1;
    // Invalid UTF-8 is replaced because dump would otherwise throw, and nothing on this path of
    // the engine thread would catch it.
    const std::string event = json{{"text", Utf8(std::string(view.Text(last)))},
                                   {"colour", ColourText(view.Colour(last))}}
                                  .dump(-1, ' ', false, json::error_handler_t::replace);
    for (const auto& weak : open->streams) {
      if (auto stream = weak.lock()) stream->Push(event);
    }
  }
}

ApiAnswer ConversationHub::Create() {
  return Submit([this] { return DoCreate(); });
}

ConversationHub::Outcome ConversationHub::DoCreate() {
  // A full hub makes room instead of refusing: the conversation with the oldest last use goes.
  if (open_.size() >= settings_.max_conversations) {
    auto oldest = open_.begin();
    for (auto it = open_.begin(); it != open_.end(); ++it) {
      if (it->second->last_used < oldest->second->last_used) oldest = it;
    }
    log_(Fill(Tr("%1 conversations are open, the most allowed: dropped the one idle longest "
                 "without a log block"),
              {std::to_string(settings_.max_conversations)}));
    Drop(oldest->first);
  }
  std::string id = NewId();
  while (open_.contains(id)) id = NewId();
  auto open = std::make_unique<Open>();
  open->last_used = std::chrono::steady_clock::now();
  open_.emplace(id, std::move(open));
  return Outcome(
      ApiAnswer{201, json{{"id", id}, {"colours", ColoursJson(conversation_.colours())}}});
}

ApiAnswer ConversationHub::View(const std::string& id) {
  return Submit([this, id] {
    Open* open = Find(id);
    if (open == nullptr) return Outcome(NoSuchConversation());
    json lines = json::array();
    const DialogueView& view = open->dialogue.view;
    for (size_t i = 0; i < view.Count(); ++i) {
      lines.push_back(
          json{{"text", Utf8(std::string(view.Text(i)))}, {"colour", ColourText(view.Colour(i))}});
    }
    return Outcome(ApiAnswer{200, json{{"lines", std::move(lines)}}});
  });
}

ApiAnswer ConversationHub::Say(const std::string& id, const std::string& cp1251_phrase) {
  // `true` marks the job as a turn for the largest-batch count.
  return Submit([this, id, cp1251_phrase] { return DoSay(id, cp1251_phrase); }, true);
}

ConversationHub::Outcome ConversationHub::DoSay(const std::string& id, const std::string& phrase) {
  Open* open = Find(id);
  if (open == nullptr) return Outcome(NoSuchConversation());
  Dialogue& dialogue = open->dialogue;
  // A turn adds two lines, the phrase and the reply. With a limit of 1000, a view of 998 lines
  // still takes one, and a view of 999 is refused.
  if (dialogue.view.Count() + 2 > settings_.max_view_lines) {
    return Outcome(Error(409, "Диалог слишком длинный: начните новый или завершите этот."));
  }
  // What the turn changes, to be given back when its batch cannot be saved.
  const size_t view_lines = dialogue.view.Count();
  const size_t transcript_lines = dialogue.transcript.Count();
  const TurnState before = dialogue.state;

  Outcome outcome;
  // Runs at the end of the batch, when this call's locals are gone and a later Create may have
  // dropped the conversation; so it copies what it needs and looks the id up again.
  outcome.undo = [this, id, view_lines, transcript_lines, before] {
    auto it = open_.find(id);
    if (it == open_.end()) return;
    Dialogue& back = it->second->dialogue;
    while (back.view.Count() > view_lines) back.view.DeleteLast();
    while (back.transcript.Count() > transcript_lines)
      back.transcript.Delete(back.transcript.Count() - 1);
    back.state = before;
  };
  bool farewell = false;
  try {
    farewell = With(open, [&] { return conversation_.Send(phrase); });
  } catch (const FileError& e) {
    // The undo stays set: the turn may have saved one file before failing on another, and RunBatch
    // needs it if the commit fails too.
    outcome.answer = Error(500, Shown(e.what()));
    log_(Fill(Tr("error: %1"), {Shown(e.what())}));
    return outcome;
  }
  if (turn_observer_) turn_observer_(id, phrase);
  const DialogueView& view = dialogue.view;
  // The phrase is read back from the view, where it stands just before the reply.
  outcome.answer.body = json{{"phrase", Utf8(std::string(view.Text(view.Count() - 2)))},
                             {"reply", Utf8(dialogue.state.current_reply)},
                             {"farewell", farewell}};
  if (!farewell) return outcome;
  // A farewell ends the conversation as the window's does: with its log block.
  try {
    With(open, [&] { conversation_.Exit(); });
  } catch (const FileError& e) {
    // The reply stands; the conversation stays open so that "Выход" can
    // write the log once the file is in order.
    outcome.answer.body["error"] = Shown(e.what());
    log_(Fill(Tr("error: %1"), {Shown(e.what())}));
    return outcome;
  }
  // Dropped only after the commit: if the log block cannot be saved, the undo needs the
  // conversation still there.
  outcome.committed = [this, id] { Drop(id); };
  return outcome;
}

ApiAnswer ConversationHub::Undo(const std::string& id) {
  return Submit([this, id] {
    Open* open = Find(id);
    if (open == nullptr) return Outcome(NoSuchConversation());
    // Errors are not caught here; RunBatch logs them and answers 500.
    With(open, [&] { conversation_.Undo(); });
    return Outcome{};
  });
}

ApiAnswer ConversationHub::NewDialogue(const std::string& id) {
  return Submit([this, id] {
    Open* open = Find(id);
    if (open == nullptr) return Outcome(NoSuchConversation());
    With(open, [&] { conversation_.NewDialogue(); });
    return Outcome{};
  });
}

ApiAnswer ConversationHub::End(const std::string& id) {
  return Submit([this, id] { return DoEnd(id); });
}

ConversationHub::Outcome ConversationHub::DoEnd(const std::string& id) {
  Open* open = Find(id);
  if (open == nullptr) return Outcome(NoSuchConversation());
  try {
    With(open, [&] { conversation_.Exit(); });
  } catch (const FileError& e) {
    log_(Fill(Tr("error: %1"), {Shown(e.what())}));
    return Outcome(Error(500, Shown(e.what())));
  }
  Outcome outcome;
  // As after a farewell, the conversation goes only when its log block is saved.
  outcome.committed = [this, id] { Drop(id); };
  return outcome;
}

// Returns null when there is no such conversation or the hub is stopping, and `answer` tells
// which. The caller's pointer is what keeps the stream alive; releasing it ends the listening.
std::shared_ptr<RemarkStream> ConversationHub::Listen(const std::string& id, ApiAnswer* answer) {
  std::shared_ptr<RemarkStream> stream;
  *answer = Submit([&] {
    Open* open = Find(id);
    if (open == nullptr) return Outcome(NoSuchConversation());
    stream = std::make_shared<RemarkStream>();
    open->streams.push_back(stream);
    return Outcome{};
  });
  return stream;
}

}  // namespace besedka
