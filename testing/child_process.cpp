/*
 * Runs a program as a child with its standard streams on pipes, so that a test can feed it input
 * and read its output under time limits. The constructor forks and execs; after that Pump does all
 * the reading, gathering output in out_ and err_, and the methods that wait call it in a loop
 * until they have what they need or their deadline passes. Wait reaps the child, after which no
 * signal is sent to its pid. RunProgram goes through the whole sequence: write, close the input,
 * wait, collect.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace besedka {
namespace {

using Clock = std::chrono::steady_clock;

void Die(const char* what) {
  std::perror(what);
  std::abort();
}

// Never negative: poll takes a negative timeout as no time limit at all.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::string& working_dir,
                           const ChildLimits& limits, const EnvironmentChanges& environment) {
  if (args.empty()) {
    std::fprintf(stderr, "ChildProcess: no program to run\n");
    std::abort();
  }
  // Everything the child needs is made here: between fork and exec it may
  // only make async-signal-safe calls.
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    // A variable named in `environment` is left out here whether it is to be changed or removed;
    // the loop below adds back those with a value. The name ends at the first '=', so "A=1=2" is
    // the variable A.
    if (!environment.contains(std::string(entry.substr(0, entry.find('='))))) {
      variables.emplace_back(entry);
    }
  }
  for (const auto& [name, value] : environment) {
    if (value) variables.push_back(name + "=" + *value);
  }
  // Pointers are taken only once `variables` is complete, as its growth could move the strings.
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  // A child that stops reading must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  // Close-on-exec drops these descriptors in the child, while the copies dup2 makes on 0, 1 and 2
  // stay open. A child left holding the write end of its own input would never see that input end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    Die("pipe");
  }
  pid_ = fork();
  if (pid_ < 0) Die("fork");
  if (pid_ == 0) {
    // The child: only async-signal-safe calls until exec.
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // Status 126 means the setup failed, 127 that exec did. _exit skips the exit handlers and
    // stdio buffers copied from the parent.
    if (chdir(working_dir.c_str()) != 0) _exit(126);
    if (limits.as_user) {
      const uid_t user = *limits.as_user;
      const gid_t group = static_cast<gid_t>(user);
      // The user changes last: once setuid has given up root, the groups could no longer be set.
      if (setgroups(1, &group) != 0 || setgid(group) != 0 || setuid(user) != 0) _exit(126);
    }
    if (limits.file_size) {
      // With the signal ignored, a write past the limit fails with EFBIG instead of ending the
      // child.
      signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec
      const rlimit size{*limits.file_size, *limits.file_size};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(126);
    }
    if (limits.address_space) {
      const rlimit size{*limits.address_space, *limits.address_space};
      if (setrlimit(RLIMIT_AS, &size) != 0) _exit(126);
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent must close its copies of the child's ends, or reading the output would never reach
  // its end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_fd_ = out[0];
  err_fd_ = err[0];
  for (int fd : {in_, out_fd_, err_fd_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  for (int fd : {in_, out_fd_, err_fd_}) {
    if (fd >= 0) close(fd);
  }
}

bool ChildProcess::Pump(int timeout_ms) {
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  // False only when both streams had already closed before the call; a timeout or an interrupted
  // poll still gives true. With one stream closed, poll skips its negative descriptor.
  if (out_fd_ < 0 && err_fd_ < 0) return false;
  const int ready = poll(fds, 2, timeout_ms);
  if (ready <= 0) return true;
  int* const fd_of[2] = {&out_fd_, &err_fd_};
  std::string* const text_of[2] = {&out_, &err_};
  for (int i = 0; i < 2; ++i) {
    // A hangup also counts as an event, so the read below gets the 0 that closes the stream.
    if (fds[i].revents == 0) continue;
    char chunk[65536];
    const ssize_t got = read(*fd_of[i], chunk, sizeof chunk);
    if (got > 0) {
      text_of[i]->append(chunk, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      close(*fd_of[i]);
      *fd_of[i] = -1;
    }
  }
  return true;
}

bool ChildProcess::Write(std::string_view bytes, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!bytes.empty()) {
    if (in_ < 0 || Clock::now() >= deadline) return false;
    pollfd fds[3] = {{in_, POLLOUT, 0}, {out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    if (poll(fds, 3, MillisecondsLeft(deadline)) < 0 && errno != EINTR) return false;
    // Output is drained while input is written: a child blocked on a full output pipe would stop
    // reading, and both sides would wait for each other.
    if (fds[1].revents != 0 || fds[2].revents != 0) Pump(0);
    if (fds[0].revents & (POLLERR | POLLHUP)) return false;
    if (fds[0].revents & POLLOUT) {
      const ssize_t put = write(in_, bytes.data(), bytes.size());
      if (put > 0) bytes.remove_prefix(static_cast<size_t>(put));
      if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
    }
  }
  return true;
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // out_ keeps the whole text and out_read_ marks where the next line starts. With "ab\ncd" this
    // returns "ab" and sets the mark to 3; "cd" is not returned until its newline arrives.
    const size_t end = out_.find('\n', out_read_);
    if (end != std::string::npos) {
      std::string line = out_.substr(out_read_, end - out_read_);
      out_read_ = end + 1;
      return line;
    }
    if (out_fd_ < 0 || Clock::now() >= deadline) return std::nullopt;
    Pump(MillisecondsLeft(deadline));
  }
}

bool ChildProcess::WaitForError(std::string_view text, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  // The search covers all error output so far, so text that came before the call counts too.
  while (err_.find(text) == std::string::npos) {
    if ((out_fd_ < 0 && err_fd_ < 0) || Clock::now() >= deadline) return false;
    Pump(MillisecondsLeft(deadline));
  }
  return true;
}

bool ChildProcess::Signal(int signal) {
  // After reaping, the system may give the pid to another process.
  if (reaped_) return false;
  kill(pid_, signal);
  return true;
}

bool ChildProcess::Kill() {
  if (reaped_) return false;
  // Not yet reaped, so the pid is still ours even if the child has ended;
  // whether the signal ended it shows in the wait status.
  kill(pid_, SIGKILL);
  return true;
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!reaped_) {
    const pid_t done = waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      break;
    }
    if (Clock::now() >= deadline) {
      hung_ = true;
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      reaped_ = true;
      break;
    }
    // Output keeps a chatty child going; otherwise wait a little.
    if (out_fd_ >= 0 || err_fd_ >= 0) {
      // At most 10 ms at a time, so that a quiet child's end is noticed soon.
      Pump(std::min(MillisecondsLeft(deadline), 10));
    } else {
      usleep(1000);
    }
  }
  // The child has ended: its pipes reach their end once drained.
  while (out_fd_ >= 0 || err_fd_ >= 0) Pump(100);
  return status_;
}

ProgramRun RunProgram(const std::string& working_dir, const std::vector<std::string>& args,
                      std::string_view stdin_text, const RunOptions& options) {
  ChildProcess process(args, working_dir, options.limits, options.environment);
  // The result is not used, as a program may end without reading all its input. Write and Wait
  // each get the full timeout.
  process.Write(stdin_text, options.timeout);
  process.CloseInput();
  const int status = process.Wait(options.timeout);
  ProgramRun run;
  run.hung = process.hung();
  // -1 stands for a run that hung or was ended by a signal.
  run.status = !run.hung && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = process.out();
  run.err = process.err();
  return run;
}

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  // A final newline adds no empty line, but one in the middle does: "a\n\nb\n" gives "a", "" and
  // "b".
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace besedka
