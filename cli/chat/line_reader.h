// Lines of standard input, read while the idle timer keeps ticking.
#ifndef BESEDKA_CLI_CHAT_LINE_READER_H_
#define BESEDKA_CLI_CHAT_LINE_READER_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/chat/ticker.h"

namespace besedka {

class LineReader {
 public:
  virtual ~LineReader() = default;

  // Waits for the next line and returns it (UTF-8 as typed, without its
  // line break or a CR before it), running `tick` for each tick of `ticker`
  // that falls due meanwhile. Returns nothing at the end of input, or when
  // interrupted (see interrupt.h).
  virtual std::optional<std::string> ReadLine(Ticker* ticker,
                                              const std::function<void()>& tick) = 0;

  // Prints a line (UTF-8) to standard output or, when `to_stderr`, to
  // standard error, without disturbing a line being typed.
  virtual void Print(const std::string& utf8_line, bool to_stderr) = 0;
};

// Reads a pipe or file: no prompt, no echo.
std::unique_ptr<LineReader> NewPipeReader(int fd);

// Reads a terminal with line editing and history (libedit); shows `prompt`.
// The history of earlier runs is offered; the lines typed now are added to
// its file only when `save_history`.
std::unique_ptr<LineReader> NewTerminalReader(const char* prompt, bool save_history);

}  // namespace besedka

#endif  // BESEDKA_CLI_CHAT_LINE_READER_H_
