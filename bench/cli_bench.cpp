// cli_bench CLI DIR INPUTS TURNS [WARM]: times whole turns of the program.
// Starts CLI (besedka-cli) in the working folder DIR with pipes for its
// standard streams, says the first WARM lines of INPUTS (UTF-8; 3 lines by
// default) to warm it up (the first turn of a run learns nothing, and the
// first save of each file writes it all), then each of the next TURNS
// lines, one at a time, timing each from the phrase sent to its reply line
// received. Before each timed turn the process's peak memory
// is reset (/proc/PID/clear_refs), so the peak read after it is the turn's.
//
// Prints "turn_ms=MEAN median_ms=MEDIAN rss_before_kb=R peak_kb=P
// turn_added_kb=A": R is the resident memory before the first timed turn,
// P the highest peak of any timed turn, A the median over the turns of what
// a turn's peak added to what the process held before it. A message on
// standard error, or no reply within 10 min, ends the run with status 1.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace besedka {
namespace {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int in = -1;   // its standard input
  int out = -1;  // its standard output
  int err = -1;  // its standard error
};

Child Start(const char* program, const char* dir) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::exit(1);
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    if (chdir(dir) != 0) _exit(127);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  child.in = in[1];
  child.out = out[0];
  child.err = err[0];
  return child;
}

[[noreturn]] void Fail(const Child& child, const std::string& why) {
  std::fprintf(stderr, "cli_bench: %s\n", why.c_str());
  kill(child.pid, SIGKILL);
  std::exit(1);
}

// Waits for one whole line on the child's standard output.
void ReadReply(const Child& child, std::string* pending) {
  for (;;) {
    const size_t newline = pending->find('\n');
    if (newline != std::string::npos) {
      pending->erase(0, newline + 1);
      return;
    }
    pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
    if (poll(fds, 2, 600'000) <= 0) Fail(child, "no reply");
    char chunk[4096];
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      const ssize_t n = read(child.err, chunk, sizeof chunk);
      Fail(child, "the program says: " + std::string(chunk, n > 0 ? static_cast<size_t>(n) : 0));
    }
    const ssize_t n = read(child.out, chunk, sizeof chunk);
    if (n <= 0) Fail(child, "the program ended");
    pending->append(chunk, static_cast<size_t>(n));
  }
}

void Say(const Child& child, const std::string& line) {
  const std::string text = line + "\n";
  if (write(child.in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    Fail(child, "cannot write to the program");
  }
}

// A "VmXXX:   N kB" line of /proc/PID/status.
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

void ResetPeak(pid_t pid) { std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5"; }

int Run(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: cli_bench CLI DIR INPUTS TURNS [WARM]\n");
    return 2;
  }
  const size_t warm = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 3;
  std::vector<std::string> inputs;
  {
    std::ifstream in(argv[3]);
    std::string line;
    while (std::getline(in, line)) inputs.push_back(line);
  }
  const size_t turns = std::strtoull(argv[4], nullptr, 10);
  if (turns == 0 || inputs.size() < warm + turns) {
    std::fprintf(stderr, "cli_bench: %s needs %zu lines\n", argv[3], warm + turns);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const Child child = Start(argv[1], argv[2]);
  std::string pending;
  for (size_t i = 0; i < warm; ++i) {
    Say(child, inputs[i]);
    ReadReply(child, &pending);
  }

  const long rss_before = StatusKb(child.pid, "VmRSS");
  long peak = 0;
  std::vector<double> ms;
  std::vector<long> added;  // by each turn over what the process held before it
  for (size_t i = warm; i < warm + turns; ++i) {
    ResetPeak(child.pid);
    const long held = StatusKb(child.pid, "VmRSS");
    const Clock::time_point start = Clock::now();
    Say(child, inputs[i]);
    ReadReply(child, &pending);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    const long turn_peak = StatusKb(child.pid, "VmHWM");
    peak = std::max(peak, turn_peak);
    added.push_back(turn_peak - held);
  }
  close(child.in);  // the end of input: the program writes its log and ends
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(child, "the program failed at exit");

  double sum = 0;
  for (double m : ms) sum += m;
  std::sort(ms.begin(), ms.end());
  std::sort(added.begin(), added.end());
  std::printf("turn_ms=%.2f median_ms=%.2f rss_before_kb=%ld peak_kb=%ld turn_added_kb=%ld\n",
              sum / ms.size(), ms[ms.size() / 2], rss_before, peak, added[added.size() / 2]);
  return 0;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) { return besedka::Run(argc, argv); }
