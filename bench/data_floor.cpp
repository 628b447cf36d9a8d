// data_floor STEP...: the least file work a data command can do, timed,
// to compare besedka-data with. Each STEP is one of
//   r:FILE  read FILE and parse it into rows (RTF or plain text);
//   s:FILE  save the rows last read from FILE back to it as RTF, atomically
//           (encode, temporary file, flush, rename);
//   w:FILE  write FILE's bytes back to it atomically, as they are (for a
//           file the command writes without encoding rows, a backup text);
//   c:FILE  read FILE's bytes and write them back atomically (a copy);
//   p:FILE  as r:FILE, but once before the rounds and untimed (rows that a
//           command makes without reading FILE, and then saves into it).
// The steps run once, in a process as fresh as the command's, which has
// its memory still to touch too, with the heap prepared as the command's
// is for the files it reads; prints "floor_ms=M". Writing a file's own
// content back leaves every file as it was.
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/data/heap.h"
#include "formats/line_list.h"
#include "formats/line_list_file.h"
#include "formats/rtf.h"
#include "platform/file_io.h"

namespace besedka {
namespace {

using Clock = std::chrono::steady_clock;

struct Step {
  char kind;
  std::string path;
};

class Floor {
 public:
  bool Run(const Step& step) {
    switch (step.kind) {
      case 'p':
      case 'r':
        return ReadWholeFile(step.path, &buffer_) && DecodeLineList(buffer_, &rows_[step.path]);
      case 's': {
        const auto rows = rows_.find(step.path);
        if (rows == rows_.end()) return false;
        WriteRtf(rows->second, &buffer_);
        return WriteFileAtomically(step.path, buffer_) == WriteResult::kDone;
      }
      case 'w': {
        auto bytes = raw_.find(step.path);
        if (bytes == raw_.end()) {
          bytes = raw_.emplace(step.path, std::string()).first;
          if (!ReadWholeFile(step.path, &bytes->second)) return false;
        }
        return WriteFileAtomically(step.path, bytes->second) == WriteResult::kDone;
      }
      case 'c':
        return ReadWholeFile(step.path, &buffer_) &&
               WriteFileAtomically(step.path, buffer_) == WriteResult::kDone;
    }
    return false;
  }

 private:
  std::string buffer_;
  std::map<std::string, LineList> rows_;
  std::map<std::string, std::string> raw_;  // read once, before the timed rounds
};

int Main(int argc, char** argv) {
  std::vector<Step> steps;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() < 3 || arg[1] != ':' || std::string_view("rswcp").find(arg[0]) == arg.npos) {
      steps.clear();
      break;
    }
    steps.push_back({arg[0], std::string(arg.substr(2))});
  }
  if (steps.empty()) {
    std::fprintf(stderr, "usage: data_floor {r|s|w|c|p}:FILE...\n");
    return 2;
  }
  Floor floor;
  for (const Step& step : steps) {
    if (step.kind == 'p' && !floor.Run(step)) {
      std::fprintf(stderr, "data_floor: cannot read %s\n", step.path.c_str());
      return 1;
    }
  }
  const Clock::time_point start = Clock::now();
  for (const Step& step : steps) {
    if (step.kind == 'r' || step.kind == 'c') ReserveHeapForFile(step.path);
  }
  for (const Step& step : steps) {
    if (step.kind != 'p' && !floor.Run(step)) {
      std::fprintf(stderr, "data_floor: cannot do %c:%s\n", step.kind, step.path.c_str());
      return 1;
    }
  }
  std::printf("floor_ms=%.2f\n",
              std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  return 0;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) { return besedka::Main(argc, argv); }
