// io_floor DIR TURNS: the least file work a learning turn can do on the working
// folder DIR, timed, to compare the program with.
//
// A learning turn must read the knowledge base three times and write it
// whole twice (each write: one temporary file, flushed, renamed over the
// old one), and read and write an answer pool. Here that is all there is:
// no parsing, no encoding, buffers reused, each write the bytes just read
// with one row more, so the files grow as in the real turns. Also timed:
// one read and parse of the knowledge base, what a lookup turn is measured
// against. Prints "floor_ms=X read_parse_ms=Y" (means over TURNS).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/rtf.h"
#include "platform/file_io.h"

namespace besedka {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A row as the writer encodes it: most bytes are \'hh escapes.
constexpr std::string_view kNewRow =
    "\\'cd\\'ce\\'c2\\'c0\\'df \\'d4\\'d0\\'c0\\'c7\\'c0, \\'ca\\'c0\\'ca \\'c2\\'d1\\'c5\\'c3\\'c4"
    "\\'c0.^\\'cd\\'ee\\'e2\\'e0\\'ff \\'f4\\'f0\\'e0\\'e7\\'e0.;\\par\r\n";

class Floor {
 public:
  explicit Floor(std::string dir) : dir_(std::move(dir)) {}

  bool Read(const char* name) { return ReadWholeFile(dir_ + "/Base/" + name, &buffer_); }

  // The bytes just read, with one row more before the closing brace.
  bool WriteGrown(const char* name) {
    const size_t brace = buffer_.rfind('}');
    if (brace == std::string::npos) return false;
    buffer_.insert(brace, kNewRow);
    return WriteFileAtomically(dir_ + "/Base/" + name, buffer_) == WriteResult::kDone;
  }

  bool LearningTurn() {
    return Read("W2.Dat") && WriteGrown("W2.Dat") &&  // the pool
           Read("Words.Dat") && WriteGrown("Words.Dat") && Read("Words.Dat") && Read("Words.Dat") &&
           WriteGrown("Words.Dat");
  }

  bool ReadAndParse() {
    if (!Read("Words.Dat")) return false;
    ReadRtf(buffer_, &rows_);
    return !rows_.Empty();
  }

 private:
  std::string dir_;
  std::string buffer_;
  LineList rows_;
};

int Run(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: io_floor DIR TURNS\n");
    return 2;
  }
  Floor floor(argv[1]);
  const int turns = std::atoi(argv[2]);
  // One of each first, so that buffers and the page cache are warm, as they
  // are for the program after its start-up load.
  if (!floor.LearningTurn() || !floor.ReadAndParse()) {
    std::fprintf(stderr, "io_floor: cannot read or write the files in %s/Base\n", argv[1]);
    return 1;
  }
  Clock::time_point start = Clock::now();
  for (int i = 0; i < turns; ++i) floor.LearningTurn();
  const double turn_ms = MsSince(start) / turns;
  start = Clock::now();
  for (int i = 0; i < turns; ++i) floor.ReadAndParse();
  const double parse_ms = MsSince(start) / turns;
  std::printf("floor_ms=%.2f read_parse_ms=%.2f\n", turn_ms, parse_ms);
  return 0;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) { return besedka::Run(argc, argv); }
