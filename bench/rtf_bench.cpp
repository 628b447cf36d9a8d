// Reading and writing a large knowledge base, and the Windows-1251 <-> UTF-8
// conversions at the program's edges. Throughput is in bytes of the document
// (or of the input text) per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/rtf.h"
#include "platform/cp1251.h"
#include "store/saved_rtf.h"
#include "testing/rtf_hostile_docs.h"

namespace besedka {
namespace {

// About `bytes` of RTF in the form the program saves its knowledge base:
// upper-case Cyrillic questions and a few lower-case answers per row.
const LineList& KnowledgeBase(size_t bytes) {
  static LineList rows;
  static size_t built_for = 0;
  if (built_for == bytes) return rows;
  rows.Clear();
  built_for = bytes;
  const std::string question = Utf8ToCp1251("ВОПРОС НОМЕР ").text;
  const std::string answers[] = {Utf8ToCp1251("Ответ один.").text,
                                 Utf8ToCp1251("Ответ два, подлиннее!").text,
                                 Utf8ToCp1251("Да?").text};
  rows.AddRow("Words");
  size_t size = 0;
  for (int i = 0; size < bytes; ++i) {
    std::string row = question + std::to_string(i) + "?^";
    for (int k = 0; k <= i % 3; ++k) row += answers[(i + k) % 3] + ";";
    size += row.size() * 3 + 6;  // roughly: most bytes become \'hh
    rows.AddRow(row);
  }
  return rows;
}

constexpr size_t kBaseBytes = 100 << 20;

void BM_ReadRtf(benchmark::State& state) {
  std::string doc;
  WriteRtf(KnowledgeBase(kBaseBytes), &doc);
  LineList rows;  // loaded again and again, as the program does
  for (auto _ : state) {
    ReadRtf(doc, &rows);
    size_t count = rows.Count();
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.counters["doc_MB"] = static_cast<double>(doc.size()) / (1 << 20);
}
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);

// The same into a new list each time.
void BM_ReadRtfIntoNewList(benchmark::State& state) {
  std::string doc;
  WriteRtf(KnowledgeBase(kBaseBytes), &doc);
  for (auto _ : state) {
    LineList rows;
    ReadRtf(doc, &rows);
    size_t count = rows.Count();
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ReadRtfIntoNewList)->Unit(benchmark::kMillisecond);

void BM_WriteRtf(benchmark::State& state) {
  const auto& rows = KnowledgeBase(kBaseBytes);
  std::string doc;
  for (auto _ : state) {
    WriteRtf(rows, &doc);
    benchmark::DoNotOptimize(doc.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

// The same into a new document each time, as a save does.
void BM_WriteRtfNewDoc(benchmark::State& state) {
  const auto& rows = KnowledgeBase(kBaseBytes);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string doc;
    WriteRtf(rows, &doc);
    benchmark::DoNotOptimize(doc.data());
    bytes += doc.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteRtfNewDoc)->Unit(benchmark::kMillisecond);

// One row of 50 MB, as a single paragraph.
void BM_ReadRtfLongRow(benchmark::State& state) {
  std::string row;
  for (const auto& r : KnowledgeBase(kBaseBytes)) {
    if (row.size() > (50 << 20)) break;
    row += r;
  }
  std::string doc;
  WriteRtf({row}, &doc);
  LineList rows;
  for (auto _ : state) {
    ReadRtf(doc, &rows);
    size_t count = rows.Count();
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ReadRtfLongRow)->Unit(benchmark::kMillisecond);

// A save's plan over a large file saved before: every row's fingerprint,
// nothing changed. Throughput is in bytes of row text.
void BM_PlanSave(benchmark::State& state) {
  const auto& rows = KnowledgeBase(kBaseBytes);
  SavedRtf image;
  image.Reset(rows, std::vector<uint64_t>(rows.Count(), 1));
  size_t text = 0;
  for (const auto& row : rows) text += row.size();
  for (auto _ : state) benchmark::DoNotOptimize(image.PlanSave(rows));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text));
  state.counters["rows"] = static_cast<double>(rows.Count());
  // What the image of the file holds, in bytes a row.
  state.counters["image_B_per_row"] =
      static_cast<double>(image.HeldBytes()) / static_cast<double>(rows.Count());
}
BENCHMARK(BM_PlanSave)->Unit(benchmark::kMillisecond);

// Documents made to find work that grows faster than the input, each at two
// sizes: a reader linear in its input takes at most about 24 times as long
// for the larger one, whatever the document holds (less where the larger
// one's groups pass the depth limit and are skipped whole).
void BM_ReadHostileRtf(benchmark::State& state) {
  const HostileRtf& kind = HostileRtfDocs()[static_cast<size_t>(state.range(0))];
  const auto target = static_cast<size_t>(state.range(1));
  const size_t per_thousand = kind.make(1000).size();
  const std::string doc = kind.make(std::max<size_t>(1, target * 1000 / per_thousand));
  LineList rows;
  for (auto _ : state) {
    ReadRtf(doc, &rows);
    size_t count = rows.Count();
    benchmark::DoNotOptimize(count);
  }
  state.SetLabel(kind.name);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.counters["doc_KB"] = static_cast<double>(doc.size()) / 1024;
}
BENCHMARK(BM_ReadHostileRtf)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int64_t>(HostileRtfDocs().size()) - 1,
                                               1),
                   {256 << 10, 6 << 20}})
    ->Unit(benchmark::kMillisecond);

std::string JoinedText() {
  std::string text;
  for (const auto& row : KnowledgeBase(kBaseBytes)) {
    if (text.size() > (20 << 20)) break;
    text += row;
    text += "\r\n";
  }
  return text;
}

void BM_Cp1251ToUtf8(benchmark::State& state) {
  const std::string text = JoinedText();
  for (auto _ : state) benchmark::DoNotOptimize(Cp1251ToUtf8(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Cp1251ToUtf8)->Unit(benchmark::kMillisecond);

void BM_Utf8ToCp1251(benchmark::State& state) {
  const std::string utf8 = Cp1251ToUtf8(JoinedText());
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToCp1251(utf8));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_Utf8ToCp1251)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace besedka

BENCHMARK_MAIN();
