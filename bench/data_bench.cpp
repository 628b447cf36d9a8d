// The pieces of a turn on realistic data (bench_data.h): reading and writing
// the knowledge base's RTF, the lookup scan, and the disk's load and save.
// Sizes are in question rows; throughput is in bytes of the RTF document.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "engine/knowledge_base.h"
#include "engine/teaching.h"
#include "engine/text.h"
#include "formats/rtf.h"
#include "platform/cp1251.h"
#include "platform/random.h"
#include "store/real_disk.h"

namespace besedka {
namespace {

const BenchData& Data(size_t rows) {
  static std::map<size_t, BenchData> made;
  auto it = made.find(rows);
  if (it == made.end()) it = made.emplace(rows, MakeBenchData(rows, 64)).first;
  return it->second;
}

void BM_ReadRtf(benchmark::State& state) {
  std::string doc;
  WriteRtf(LineList(Data(state.range(0)).knowledge_base), &doc);
  LineList rows;
  for (auto _ : state) {
    ReadRtf(doc, &rows);
    size_t count = rows.Count();
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ReadRtf)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same into a new list each time, as a first load does.
void BM_ReadRtfIntoNewList(benchmark::State& state) {
  std::string doc;
  WriteRtf(LineList(Data(state.range(0)).knowledge_base), &doc);
  for (auto _ : state) {
    LineList rows;
    ReadRtf(doc, &rows);
    size_t count = rows.Count();
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ReadRtfIntoNewList)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WriteRtf(benchmark::State& state) {
  const LineList rows(Data(state.range(0)).knowledge_base);
  std::string doc;
  for (auto _ : state) {
    WriteRtf(rows, &doc);
    benchmark::DoNotOptimize(doc.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_WriteRtf)->Arg(100000)->Unit(benchmark::kMillisecond);

// A lookup that no row answers scans every row: the worst case, and the
// lookup of every learning turn.
void BM_LookUpNoAnswer(benchmark::State& state) {
  const BenchData& data = Data(state.range(0));
  const LineList knowledge(data.knowledge_base);
  std::vector<std::string> inputs;
  for (std::string input : data.learning_inputs) {
    UpperCase(&input);
    inputs.push_back(input);
  }
  Random random;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LookUp(knowledge, inputs[i++ % inputs.size()], &random));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * knowledge.Count()));
}
BENCHMARK(BM_LookUpNoAnswer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Questions of rows from all over the file: half the rows on average.
void BM_LookUpAnswered(benchmark::State& state) {
  const BenchData& data = Data(state.range(0));
  const LineList knowledge(data.knowledge_base);
  std::vector<std::string> inputs;
  for (std::string input : data.lookup_inputs) {
    UpperCase(&input);
    inputs.push_back(input);
  }
  Random random;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LookUp(knowledge, inputs[i++ % inputs.size()], &random));
  }
}
BENCHMARK(BM_LookUpAnswered)->Arg(100000)->Unit(benchmark::kMillisecond);

class Folder {
 public:
  Folder() {
    char tmpl[] = "/tmp/besedka-bench-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  ~Folder() { std::system(("rm -rf " + dir_).c_str()); }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// Loading an unchanged file again, as every step of a turn does.
void BM_DiskLoadAgain(benchmark::State& state) {
  Folder folder;
  RealDisk disk(folder.dir());
  const LineList rows(Data(state.range(0)).knowledge_base);
  disk.SaveRtf("Words.Dat", rows);
  LineList buffer;
  for (auto _ : state) {
    disk.Load("Words.Dat", &buffer);
    benchmark::DoNotOptimize(buffer.Count());
  }
}
BENCHMARK(BM_DiskLoadAgain)->Arg(100000)->Unit(benchmark::kMillisecond);

// Two lists alternating in one buffer, as the answer pools do.
void BM_DiskLoadAlternating(benchmark::State& state) {
  Folder folder;
  RealDisk disk(folder.dir());
  const BenchData& data = Data(state.range(0));
  disk.SaveRtf("W1.Dat", LineList(data.question_pool));
  disk.SaveRtf("W2.Dat", LineList(data.statement_pool));
  LineList buffer;
  bool first = true;
  for (auto _ : state) {
    disk.Load(first ? "W1.Dat" : "W2.Dat", &buffer);
    first = !first;
    benchmark::DoNotOptimize(buffer.Count());
  }
}
BENCHMARK(BM_DiskLoadAlternating)->Arg(100000)->Unit(benchmark::kMillisecond);

// A save: encoding, one write, flush and rename.
void BM_DiskSaveRtf(benchmark::State& state) {
  Folder folder;
  RealDisk disk(folder.dir());
  const LineList rows(Data(state.range(0)).knowledge_base);
  for (auto _ : state) disk.SaveRtf("Words.Dat", rows);
}
BENCHMARK(BM_DiskSaveRtf)->Arg(100000)->Unit(benchmark::kMillisecond);

// besedka-data teach in memory: 10 000 lines in conversations of five into
// a knowledge base of range(0) rows, the question index built each time.
// Half the lines are new questions, half ask rows that answer already.
// items_per_second is lines per second.
void BM_TeachLines(benchmark::State& state) {
  constexpr size_t kLines = 10000;
  static const BenchData data = MakeBenchData(static_cast<size_t>(state.range(0)), kLines / 2);
  std::vector<std::string> lines;
  for (size_t i = 0; i < kLines / 2; ++i) {
    lines.push_back(data.learning_inputs[i % data.learning_inputs.size()]);
    lines.push_back(data.lookup_inputs[i % data.lookup_inputs.size()]);
  }
  for (auto _ : state) {
    Teacher teacher(LineList(data.knowledge_base), LineList(data.question_pool),
                    LineList(data.statement_pool));
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i % 5 == 0) teacher.EndConversation();
      teacher.Teach(lines[i]);
    }
    benchmark::DoNotOptimize(teacher.Finish().knowledge.Count());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLines));
}
BENCHMARK(BM_TeachLines)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace besedka

BENCHMARK_MAIN();
