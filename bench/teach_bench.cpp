// teach_bench BESEDKA_DATA IO_FLOOR DIR RUNS: the whole `besedka-data teach`
// command (start, load, teach, the atomic save of the three files) next to
// the least file work of one learning turn, on a working folder DIR made by
// gen_base with as many turns as the lines to teach, over 2.
//
// The corpus, DIR/teach.txt, takes turns between DIR/learn.txt's phrases
// (new to the knowledge base) and DIR/lookup.txt's (questions of rows all
// over it), in conversations of five lines. Each run starts from a fresh
// copy of DIR/Base: io_floor's 20 turns on one copy, then the command on
// another. Prints "lines=N teach_ms=X lines_per_s=Y floor_ms=Z ratio=R",
// each the median over RUNS, the ratio that of runs made one after the
// other.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace besedka {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Writes the corpus; returns its number of lines, or 0.
size_t WriteCorpus(const fs::path& dir, const fs::path& corpus) {
  const std::vector<std::string> learn = ReadLines(dir / "learn.txt");
  const std::vector<std::string> lookup = ReadLines(dir / "lookup.txt");
  std::ofstream out(corpus);
  size_t lines = 0;
  for (size_t i = 0; i < std::min(learn.size(), lookup.size()); ++i) {
    for (const std::string* line : {&learn[i], &lookup[i]}) {
      if (lines > 0 && lines % 5 == 0) out << '\n';
      out << *line << '\n';
      ++lines;
    }
  }
  return out ? lines : 0;
}

// The working folder as gen_base left it, its files written out to disk so
// that no run flushes the copy's.
bool Fresh(const fs::path& dir, const fs::path& run) {
  std::error_code error;
  fs::remove_all(run, error);
  fs::create_directories(run, error);
  fs::copy(dir / "Base", run / "Base", fs::copy_options::recursive, error);
  sync();
  return !error;
}

// Runs `argv`, its standard output into `out`; false unless it exits 0.
bool Run(const std::vector<std::string>& argv, std::string* out) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) out->append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

int Main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: teach_bench BESEDKA_DATA IO_FLOOR DIR RUNS\n");
    return 2;
  }
  const std::string besedka_data = argv[1], io_floor = argv[2];
  const fs::path dir = argv[3];
  const int runs = std::max(1, std::atoi(argv[4]));
  const fs::path corpus = dir / "teach.txt", run = dir / "teach-run";
  const size_t lines = WriteCorpus(dir, corpus);
  if (lines == 0) {
    std::fprintf(stderr, "teach_bench: no corpus from %s/learn.txt and lookup.txt\n", dir.c_str());
    return 1;
  }
  std::vector<double> teach_ms, floor_ms, ratios;
  for (int i = 0; i < runs; ++i) {
    std::string out;
    if (!Fresh(dir, run) || !Run({io_floor, run.string(), "20"}, &out)) {
      std::fprintf(stderr, "teach_bench: io_floor failed in %s\n", run.c_str());
      return 1;
    }
    const size_t at = out.find("floor_ms=");
    if (at == std::string::npos) return 1;
    const double floor = std::atof(out.c_str() + at + 9);
    if (!Fresh(dir, run)) return 1;
    const Clock::time_point start = Clock::now();
    if (!Run({besedka_data, "--dir", run.string(), "--quiet", "teach", corpus.string()}, &out)) {
      std::fprintf(stderr, "teach_bench: besedka-data teach failed in %s\n", run.c_str());
      return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    teach_ms.push_back(ms);
    floor_ms.push_back(floor);
    ratios.push_back(ms / floor);
  }
  std::error_code error;
  fs::remove_all(run, error);
  const double ms = Median(teach_ms);
  std::printf("lines=%zu teach_ms=%.1f lines_per_s=%.0f floor_ms=%.2f ratio=%.2f\n", lines, ms,
              static_cast<double>(lines) * 1000 / ms, Median(floor_ms), Median(ratios));
  return 0;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) { return besedka::Main(argc, argv); }
