// hub_bench DIR CONVERSATIONS TURNS: the web server's core without HTTP, to
// see where a batch of turns spends its time. A ConversationHub works on
// the folder DIR (which holds Base/) through the real disk, with timestamps
// taken on the engine thread: when a batch takes the folder's lock (its
// first turn begins), as each turn is applied, and around the batch's one
// save. CONVERSATIONS threads each open a conversation, say one phrase to
// warm up (a first turn learns nothing), then TURNS learning turns, new
// random words (RandomWords), each sent when the last is answered.
//
// Prints turns_per_s= (learning turns a second), batches=,
// turns_per_batch=, and, as medians over the batches (each in ms):
// first_turn_ms= (lock taken to first turn applied), turn_ms= (between two
// turns of one batch: one turn applied in memory), save_ms= (the batch's
// files written and made durable); then the part of the timed span spent
// applying turns (apply_share=) and saving (save_share=); how many files
// the real disk read (not taken from its memory) a batch (reads_per_batch=),
// and the time its loads took a batch (read_ms=).
// Then, on the knowledge base as the run left it, copy_ms=: one whole copy
// of its rows into a fresh LineList, the copy a batched save or load of a
// held file makes; scans_ms=: the scans of its rows a learning turn makes
// (the lookup that finds nothing, the phrase and the previous reply looked
// for as questions).
//
// hub_bench DIR idle COUNT: what open conversations hold. COUNT of them are
// opened, then one phrase of DIR/lookup.txt is said in each; prints what
// the heap has in use (mallinfo2) and what is resident (VmRSS) more than
// before, in kB, after the opening and after the exchange.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_data.h"
#include "engine/knowledge_base.h"
#include "engine/text.h"
#include "formats/line_list.h"
#include "formats/rtf.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/file_io.h"
#include "platform/random.h"
#include "server/conversation_hub.h"
#include "store/real_disk.h"

namespace besedka {
namespace {

using SteadyClock = std::chrono::steady_clock;

double Ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// What the engine thread did, in order.
struct Mark {
  enum Kind { kLocked, kTurn, kSaveBegin, kSaveEnd } kind;
  SteadyClock::time_point at;
};

// The real disk, noting when a batch takes the folder's lock and when its
// save begins and ends. The hub's batching disk calls it from the engine
// thread alone.
class TimedDisk : public Disk {
 public:
  TimedDisk(Disk* disk, std::vector<Mark>* marks) : disk_(disk), marks_(marks) {}

  void Load(const std::string& path, LineList* lines) override {
    const SteadyClock::time_point start = SteadyClock::now();
    disk_->Load(path, lines);
    Loaded(start);
  }
  std::unique_ptr<RowFile> LoadRowFile(const std::string& path) override {
    const SteadyClock::time_point start = SteadyClock::now();
    std::unique_ptr<RowFile> file = disk_->LoadRowFile(path);
    Loaded(start);
    return file;
  }
  // The time loads took from `since` on.
  double load_ms(SteadyClock::time_point since) const {
    double ms = 0;
    for (const auto& [at, took] : loads_) ms += at >= since ? took : 0;
    return ms;
  }
  void SaveRtf(const std::string& path, const LineList& lines) override {
    marks_->push_back({Mark::kSaveBegin, SteadyClock::now()});
    disk_->SaveRtf(path, lines);
    marks_->push_back({Mark::kSaveEnd, SteadyClock::now()});
  }
  void SaveRtfTogether(const std::vector<RtfSave>& saves, size_t* saved) override {
    marks_->push_back({Mark::kSaveBegin, SteadyClock::now()});
    disk_->SaveRtfTogether(saves, saved);
    marks_->push_back({Mark::kSaveEnd, SteadyClock::now()});
  }
  void SaveText(const std::string& path, const LineList& lines) override {
    disk_->SaveText(path, lines);
  }
  void LoadText(const std::string& path, size_t max_bytes, std::string* text) override {
    disk_->LoadText(path, max_bytes, text);
  }
  std::vector<std::string> TakeUnconfirmedSaves() override { return disk_->TakeUnconfirmedSaves(); }
  bool SameFile(const std::string& a, const std::string& b) override {
    return disk_->SameFile(a, b);
  }
  void LockData() override {
    disk_->LockData();
    marks_->push_back({Mark::kLocked, SteadyClock::now()});
  }
  void UnlockData() override { disk_->UnlockData(); }
  bool DataLocked() const override { return disk_->DataLocked(); }

 private:
  void Loaded(SteadyClock::time_point start) {
    loads_.emplace_back(start, Ms(SteadyClock::now() - start));
  }

  Disk* disk_;
  std::vector<Mark>* marks_;
  std::vector<std::pair<SteadyClock::time_point, double>> loads_;
};

struct Pieces {
  double copy_ms = 0;   // one copy of the knowledge base's rows into a fresh list
  double scans_ms = 0;  // the scans a learning turn makes of them
};

// The median of a few of each, on the knowledge base as the run left it.
Pieces TimePieces(const std::string& dir) {
  std::string doc;
  if (!ReadWholeFile(dir + "/Base/Words.Dat", &doc)) return {};
  LineList rows;
  ReadRtf(doc, &rows);
  std::vector<double> copies, scans;
  RandomWords words(7);
  Random random(1);
  for (int i = 0; i < 9; ++i) {
    SteadyClock::time_point start = SteadyClock::now();
    LineList copy(rows);
    copies.push_back(Ms(SteadyClock::now() - start));
    if (copy.Count() != rows.Count()) std::abort();
    // The lookup finds nothing, then the learning looks for the phrase and
    // the previous reply as questions.
    std::string phrase = words.Next(), previous = words.Next();
    UpperCase(&phrase);
    UpperCase(&previous);
    start = SteadyClock::now();
    const bool found = LookUp(rows, phrase, &random).has_value() ||
                       FindQuestionRow(rows, phrase) != 0 || FindQuestionRow(rows, previous) != 0;
    scans.push_back(Ms(SteadyClock::now() - start));
    if (found) std::abort();
  }
  return {Median(copies), Median(scans)};
}

// The heap's bytes in use, and the process's resident ones, in kB.
struct Held {
  long live_kb;
  long resident_kb;
};
Held HeldNow() {
  const struct mallinfo2 info = mallinfo2();
  long resident = 0;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) resident = std::atol(line.c_str() + 6);
  }
  return {static_cast<long>((info.uordblks + info.hblkhd) / 1024), resident};
}

// What open conversations hold: COUNT of them opened, then one lookup said
// in each, with what the heap has in use and what is resident after each step.
int Idle(const std::string& dir, size_t count) {
  std::vector<std::string> lookups;
  {
    std::ifstream in(dir + "/lookup.txt");
    std::string line;
    while (std::getline(in, line)) lookups.push_back(Utf8ToCp1251(line).text);
  }
  if (lookups.empty()) return 2;
  RealDisk disk(dir);
  SystemClock clock;
  Random random(1);
  ConversationHub hub(&disk, &clock, &random, HubSettings{}, [](const std::string&) {});
  // Warm: the knowledge base in memory, the engine's buffers grown.
  for (size_t i = 0; i < 3; ++i) {
    const std::string id = hub.Create().body.value("id", "");
    hub.Say(id, lookups[i % lookups.size()]);
    hub.End(id);
  }
  const Held before = HeldNow();
  std::vector<std::string> ids;
  for (size_t i = 0; i < count; ++i) ids.push_back(hub.Create().body.value("id", ""));
  const Held opened = HeldNow();
  for (size_t i = 0; i < count; ++i) hub.Say(ids[i], lookups[i % lookups.size()]);
  const Held talked = HeldNow();
  std::printf(
      "opened_live_kb=%ld opened_resident_kb=%ld talked_live_kb=%ld talked_resident_kb=%ld\n",
      opened.live_kb - before.live_kb, opened.resident_kb - before.resident_kb,
      talked.live_kb - before.live_kb, talked.resident_kb - before.resident_kb);
  return 0;
}

int Run(int argc, char** argv) {
  if (argc == 4 && std::string(argv[2]) == "idle") {
    return Idle(argv[1], std::strtoull(argv[3], nullptr, 10));
  }
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: hub_bench DIR CONVERSATIONS TURNS\n       hub_bench DIR idle COUNT\n");
    return 2;
  }
  const std::string dir = argv[1];
  const size_t conversations = std::strtoull(argv[2], nullptr, 10);
  const size_t turns = std::strtoull(argv[3], nullptr, 10);
  if (conversations == 0 || turns == 0) return 2;

  // Written on the engine thread, read once the hub has stopped; those from
  // before every warm-up turn was answered are left out.
  std::vector<Mark> marks;
  RealDisk real(dir);
  TimedDisk disk(&real, &marks);
  SystemClock clock;
  Random random(1);
  ConversationHub hub(&disk, &clock, &random, HubSettings{}, [](const std::string& line) {
    std::fprintf(stderr, "hub: %s\n", line.c_str());
  });
  hub.set_turn_observer([&](const std::string&, const std::string&) {
    marks.push_back({Mark::kTurn, SteadyClock::now()});
  });

  SteadyClock::time_point start;
  size_t reads_before = 0;
  // Runs once every warm-up turn is answered, before any timed one is sent.
  std::barrier ready(static_cast<std::ptrdiff_t>(conversations), [&]() noexcept {
    start = SteadyClock::now();
    reads_before = real.files_read();
  });
  std::atomic<bool> failed = false;
  std::vector<std::thread> people;
  const uint64_t seed = std::random_device{}();
  for (size_t c = 0; c < conversations; ++c) {
    people.emplace_back([&, c] {
      RandomWords words(seed + c);
      const ApiAnswer opened = hub.Create();
      const std::string id = opened.body.value("id", "");
      if (hub.Say(id, words.Next()).status != 200) failed = true;
      ready.arrive_and_wait();
      for (size_t t = 0; t < turns; ++t) {
        if (hub.Say(id, words.Next()).status != 200) failed = true;
      }
    });
  }
  for (std::thread& person : people) person.join();
  const SteadyClock::time_point end = SteadyClock::now();
  hub.Stop();
  const size_t reads = real.files_read() - reads_before;
  if (failed) {
    std::fprintf(stderr, "hub_bench: a turn failed\n");
    return 1;
  }

  // Batches: from a lock taken to the end of its save.
  std::vector<double> first_turn_ms, turn_ms, save_ms, batch_turns;
  double applying = 0, saving = 0;
  SteadyClock::time_point locked{}, last{};
  size_t in_batch = 0;
  for (const Mark& mark : marks) {
    if (mark.at < start) continue;
    switch (mark.kind) {
      case Mark::kLocked:
        locked = last = mark.at;
        in_batch = 0;
        break;
      case Mark::kTurn:
        if (locked == SteadyClock::time_point{}) break;
        (in_batch == 0 ? first_turn_ms : turn_ms).push_back(Ms(mark.at - last));
        applying += Ms(mark.at - last);
        last = mark.at;
        ++in_batch;
        break;
      case Mark::kSaveBegin:
        last = mark.at;
        break;
      case Mark::kSaveEnd:
        if (locked == SteadyClock::time_point{}) break;
        save_ms.push_back(Ms(mark.at - last));
        saving += save_ms.back();
        batch_turns.push_back(static_cast<double>(in_batch));
        locked = {};
        break;
    }
  }
  const double span_ms = Ms(end - start);
  const Pieces pieces = TimePieces(dir);
  const double learned = static_cast<double>(conversations * turns);
  std::printf(
      "turns_per_s=%.1f batches=%zu turns_per_batch=%.1f first_turn_ms=%.2f turn_ms=%.2f "
      "save_ms=%.2f apply_share=%.3f save_share=%.3f reads_per_batch=%.2f read_ms=%.2f "
      "copy_ms=%.2f "
      "scans_ms=%.2f\n",
      learned * 1000 / span_ms, save_ms.size(),
      save_ms.empty() ? 0.0 : learned / static_cast<double>(save_ms.size()), Median(first_turn_ms),
      Median(turn_ms), Median(save_ms), applying / span_ms, saving / span_ms,
      save_ms.empty() ? 0.0 : static_cast<double>(reads) / static_cast<double>(save_ms.size()),
      save_ms.empty() ? 0.0 : disk.load_ms(start) / static_cast<double>(save_ms.size()),
      pieces.copy_ms, pieces.scans_ms);
  return 0;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) { return besedka::Run(argc, argv); }
