// Realistic data for the benchmarks: a knowledge base and answer pools as
// the program grows them over years of conversation, and phrases for the
// turns that are measured on them. Everything is Windows-1251 unless named
// otherwise; the same seed always gives the same data.
#ifndef BESEDKA_BENCH_BENCH_DATA_H_
#define BESEDKA_BENCH_BENCH_DATA_H_

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {

struct BenchData {
  std::vector<std::string> knowledge_base;  // header row, then question rows
  std::vector<std::string> question_pool;   // Base\W1.Dat
  std::vector<std::string> statement_pool;  // Base\W2.Dat
  // Phrases (Windows-1251) that no row answers, so that each turn learns:
  // they hold no sentence mark, and every question ends in one.
  std::vector<std::string> learning_inputs;
  // Phrases that rows with answers answer, from all over the file.
  std::vector<std::string> lookup_inputs;
};

// `rows` question rows (about 60 bytes each, about half of them with
// answers), pools of rows/2 phrases each (every phrase in them is a question
// of the knowledge base too, as the learning leaves it), and `turns` inputs
// of each kind. No phrase touches the abuse, topic or farewell lists, and
// none is long enough for the long-phrase reply.
BenchData MakeBenchData(size_t rows, size_t turns, uint64_t seed = 1);

// True when lower-case words (Windows-1251) would reach the knowledge base
// as they are: they touch no abuse, topic or farewell list.
bool ReachesKnowledgeBase(std::string_view words);

// Phrases no row answers and no two alike: three or four words of two to
// four random Cyrillic syllables, lower case, no sentence mark (Windows-1251),
// each reaching the knowledge base.
class RandomWords {
 public:
  explicit RandomWords(uint64_t seed) : rng_(seed) {}
  std::string Next();

 private:
  size_t Below(size_t n) { return static_cast<size_t>(rng_() % n); }
  std::mt19937_64 rng_;
};

// The rows joined with CR LF: the size the data has as plain text.
size_t PlainTextSize(const std::vector<std::string>& rows);

}  // namespace besedka

#endif  // BESEDKA_BENCH_BENCH_DATA_H_
