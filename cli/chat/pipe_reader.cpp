// Standard input that is no terminal: a script or a file.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/chat/interrupt.h"
#include "cli/chat/line_reader.h"

namespace besedka {
namespace {

// No line longer than this can be sent: 255 characters take at most 3 bytes
// each in UTF-8. A longer line is kept only this far (it is refused all the
// same), so that an input without line breaks cannot fill the memory.
constexpr size_t kKeptLineBytes = 1024;

class PipeReader : public LineReader {
 public:
  explicit PipeReader(int fd) : fd_(fd) {}

  std::optional<std::string> ReadLine(Ticker* ticker, const std::function<void()>& tick) override {
    for (;;) {
      if (std::optional<std::string> line = TakeLine()) return line;
      if (at_end_) {
        if (discarding_) {
          discarding_ = false;
          return std::move(overlong_);
        }
        if (pending_.empty()) return std::nullopt;
        // A last line without its line break still counts.
        std::string last;
        last.swap(pending_);
        if (last.back() == '\r') last.pop_back();
        return last;
      }
      if (ticker->TakeDue()) {
        tick();
        continue;
      }
      pollfd input{fd_, POLLIN, 0};
      const int ready = poll(&input, 1, ticker->MillisecondsToNext());
      if (Interrupted()) return std::nullopt;
      if (ready < 0 && errno != EINTR) at_end_ = true;
      if (ready <= 0) continue;
      char chunk[4096];
      const ssize_t got = read(fd_, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        at_end_ = true;
        continue;
      }
      pending_.append(chunk, static_cast<size_t>(got));
    }
  }

  void Print(const std::string& utf8_line, bool to_stderr) override {
    FILE* stream = to_stderr ? stderr : stdout;
    std::fputs(utf8_line.c_str(), stream);
    std::fputc('\n', stream);
    // A script waits for the reply line by line.
    std::fflush(stream);
  }

 private:
  std::optional<std::string> TakeLine() {
    // Only what came since the last look is searched, so that a very long
    // line costs time in proportion to its length, not to its square.
    const size_t end = pending_.find('\n', scanned_);
    if (discarding_) {
      // The rest of an overlong line goes unread into nothing.
      if (end == std::string::npos) {
        pending_.clear();
        scanned_ = 0;
        return std::nullopt;
      }
      pending_.erase(0, end + 1);
      scanned_ = 0;
      discarding_ = false;
      return std::move(overlong_);
    }
    if (end == std::string::npos) {
      if (pending_.size() > kKeptLineBytes) {
        overlong_.assign(pending_, 0, kKeptLineBytes + 1);
        pending_.clear();
        scanned_ = 0;
        discarding_ = true;
        return std::nullopt;
      }
      scanned_ = pending_.size();
      return std::nullopt;
    }
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    scanned_ = 0;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  int fd_;
  std::string pending_;
  size_t scanned_ = 0;  // pending_ holds no line break before this
  bool at_end_ = false;
  // Reading on to the end of a line too long to send, of which only the
  // start is kept in overlong_.
  bool discarding_ = false;
  std::string overlong_;
};

}  // namespace

std::unique_ptr<LineReader> NewPipeReader(int fd) { return std::make_unique<PipeReader>(fd); }

}  // namespace besedka
