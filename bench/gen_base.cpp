// gen_base DIR ROWS [TURNS [SEED]]: writes a working folder for the benchmarks:
// DIR/Base with a knowledge base of ROWS question rows, answer pools of
// ROWS/2 phrases each and the small reply files, all in the program's RTF
// form; DIR/learn.txt and DIR/lookup.txt hold TURNS phrases each (UTF-8, one
// a line) for learning turns and for turns the knowledge base answers.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "formats/rtf.h"
#include "platform/cp1251.h"
#include "platform/file_io.h"

namespace besedka {
namespace {

bool SaveRows(const std::string& path, const std::vector<std::string>& rows) {
  std::string doc;
  WriteRtf(LineList(rows), &doc);
  return WriteFileAtomically(path, doc) == WriteResult::kDone;
}

std::vector<std::string> Rows(std::initializer_list<const char*> utf8_rows) {
  std::vector<std::string> rows;
  for (const char* row : utf8_rows) rows.push_back(Utf8ToCp1251(row).text);
  return rows;
}

bool SaveInputs(const std::string& path, const std::vector<std::string>& inputs) {
  std::string text;
  for (const auto& input : inputs) text += Cp1251ToUtf8(input) + "\n";
  return WriteFileAtomically(path, text) == WriteResult::kDone;
}

int Run(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gen_base DIR ROWS [TURNS [SEED]]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const size_t rows = std::strtoull(argv[2], nullptr, 10);
  const size_t turns = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20;
  const uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
  const BenchData data = MakeBenchData(rows, turns, seed);
  const std::string base = dir + "/Base";
  mkdir(dir.c_str(), 0755);
  mkdir(base.c_str(), 0755);
  const bool ok =
      SaveRows(base + "/Words.Dat", data.knowledge_base) &&
      SaveRows(base + "/W1.Dat", data.question_pool) &&
      SaveRows(base + "/W2.Dat", data.statement_pool) &&
      SaveRows(base + "/Povtor.Dat", Rows({"Вы повторяетесь.", "Это уже было."})) &&
      SaveRows(base + "/X.Dat", Rows({"Не надо так.", "Давайте повежливее."})) &&
      SaveRows(base + "/BigString.Dat", Rows({"Слишком длинно.", "Покороче, пожалуйста."})) &&
      SaveRows(base + "/Pause.Dat", Rows({"Вы здесь?", "О чём задумались?"})) &&
      SaveRows(base + "/Log.Tavrin", Rows({"Журнал"})) &&
      SaveInputs(dir + "/learn.txt", data.learning_inputs) &&
      SaveInputs(dir + "/lookup.txt", data.lookup_inputs);
  if (!ok) {
    std::fprintf(stderr, "gen_base: cannot write into %s\n", dir.c_str());
    return 1;
  }
  std::printf("rows=%zu plain_kb_bytes=%zu\n", rows, PlainTextSize(data.knowledge_base));
  return 0;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) { return besedka::Run(argc, argv); }
