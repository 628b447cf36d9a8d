// The built besedka-cli as a child process with its three standard streams
// piped, for the end-to-end reliability tests: feed it lines, read its
// replies, kill it at any moment.
#ifndef BESEDKA_RELIABILITY_CLI_PROCESS_H_
#define BESEDKA_RELIABILITY_CLI_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// The program under test: $BESEDKA_CLI when set (to try the tests on
// another build), else the besedka-cli of this build.
std::string CliProgram();

// How the child runs, besides its folder.
struct ChildLimits {
  // Runs as this user and group id (for permission cases, which root would
  // otherwise pass).
  std::optional<uid_t> as_user;
  // No file it writes may grow past this many bytes: writing more fails as
  // on a full disk (EFBIG; the signal for it is ignored).
  std::optional<size_t> file_size;
};

class CliProcess {
 public:
  // Starts `program` in `working_dir` (file-system paths). Aborts the test
  // program when the child cannot be started.
  CliProcess(const std::string& program, const std::string& working_dir,
             const ChildLimits& limits = {});
  // Kills a child that still runs.
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // Writes to its standard input, reading its output meanwhile so that
  // neither side can block the other. False when it no longer reads or has
  // not taken everything within `timeout`.
  bool Write(std::string_view bytes, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  void CloseInput();

  // The next line of standard output (without "\n"), waiting at most
  // `timeout`; nothing at its end or on timeout.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);

  // Sends SIGKILL. True when the child was still running then (it has not
  // been reaped), so the signal is what ends it.
  bool Kill();

  // Waits for the child to end, collecting its output, for at most
  // `timeout`; kills it past that and then reports it as hung. Returns the
  // wait status (see waitpid).
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  bool hung() const { return hung_; }

  // Everything it wrote so far (Wait collects the rest). UTF-8 as written.
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Reads what is ready on stdout/stderr, waiting at most `timeout_ms`
  // (-1: until something happens). False when both are closed.
  bool Pump(int timeout_ms);

  pid_t pid_ = -1;
  int in_ = -1, out_fd_ = -1, err_fd_ = -1;
  std::string out_, err_;
  size_t out_read_ = 0;  // how much of out_ ReadLine has returned
  bool reaped_ = false;
  bool hung_ = false;
  int status_ = 0;
};

// A whole run: starts the program, writes `input`, closes standard input
// and waits (at most `timeout`).
struct CliRun {
  int status = -1;  // exit status, or -1 when it did not exit normally
  bool hung = false;
  std::vector<std::string> out;  // lines of standard output
  std::string err;
};
CliRun RunCli(const std::string& program, const std::string& working_dir, std::string_view input,
              const ChildLimits& limits = {},
              std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace besedka

#endif  // BESEDKA_RELIABILITY_CLI_PROCESS_H_
