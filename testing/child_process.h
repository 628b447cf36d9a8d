// A built program as a child process with its three standard streams piped
// to the test: feed it input, read its output, kill it at any moment; or
// run it whole and take its exit status and output.
#ifndef BESEDKA_TESTING_CHILD_PROCESS_H_
#define BESEDKA_TESTING_CHILD_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// How the child runs, besides its folder.
struct ChildLimits {
  // Runs as this user and group id (for permission cases, which root would
  // otherwise pass).
  std::optional<uid_t> as_user;
  // No file it writes may grow past this many bytes: writing more fails as
  // on a full disk (EFBIG; the signal for it is ignored).
  std::optional<size_t> file_size;
  // Its address space may not grow past this many bytes: an allocation
  // beyond fails (not under the address sanitizer, which reserves far more).
  std::optional<size_t> address_space;
};

// Changes to the child's environment, which is otherwise the test's: each
// name is set to its value ("" included), or removed when it has none.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

class ChildProcess {
 public:
  // Starts `args` (args[0] is the program: a path, or a name looked up in
  // PATH) in `working_dir` (file-system paths). Aborts the test program
  // when the child cannot be started; a program that cannot be run ends
  // with status 127.
  ChildProcess(const std::vector<std::string>& args, const std::string& working_dir,
               const ChildLimits& limits = {}, const EnvironmentChanges& environment = {});
  // Kills a child that still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes to its standard input, reading its output meanwhile so that
  // neither side can block the other. False when it no longer reads or has
  // not taken everything within `timeout`.
  bool Write(std::string_view bytes, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  void CloseInput();

  // The next line of standard output (without "\n"), waiting at most
  // `timeout`; nothing at its end or on timeout.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);

  // Waits until its standard error holds `text`, at most `timeout`; false
  // when it does not by then (or has closed its output).
  bool WaitForError(std::string_view text, std::chrono::milliseconds timeout);
  // Sends `signal`; false when the child was reaped already.
  bool Signal(int signal);
  // Sends SIGKILL. True when the child was still running then (it has not
  // been reaped), so the signal is what ends it.
  bool Kill();

  // Waits for the child to end, collecting its output, for at most
  // `timeout`; kills it past that and then reports it as hung. Returns the
  // wait status (see waitpid).
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  bool hung() const { return hung_; }

  // Everything it wrote so far (Wait collects the rest), as written.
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

struct RunOptions {
  EnvironmentChanges environment = {};
  ChildLimits limits = {};
  // A run that takes longer is killed and reported as hung.
  std::chrono::milliseconds timeout = std::chrono::seconds(60);
};

// What a whole run gave.
struct ProgramRun {
  int status = -1;  // exit status, or -1 when it did not exit normally
  bool hung = false;
  std::string out;  // standard output, as written
  std::string err;  // standard error, as written
};

// A whole run: starts `args` in `working_dir` as ChildProcess does, writes
// `stdin_text` (as much as the program reads), closes its standard input
// and waits for it to end.
ProgramRun RunProgram(const std::string& working_dir, const std::vector<std::string>& args,
                      std::string_view stdin_text, const RunOptions& options = {});

// The lines of a program's output, without their "\n"; a last line without
// one counts too.
std::vector<std::string> LinesOf(std::string_view text);

}  // namespace besedka

#endif  // BESEDKA_TESTING_CHILD_PROCESS_H_
