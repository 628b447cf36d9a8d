// Standard input that is a terminal: a prompt, line editing and history
// through libedit. libedit asks us for each character, so the wait for a
// key is where the idle timer ticks.
#include <histedit.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/chat/interrupt.h"
#include "cli/chat/line_reader.h"

namespace besedka {
namespace {

// ${XDG_STATE_HOME:-$HOME/.local/state}/besedka/history; "" without a home.
std::string HistoryFile() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // Relative XDG paths are invalid and to be ignored.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/besedka/history";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return std::string();
  return std::string(home) + "/.local/state/besedka/history";
}

class TerminalReader : public LineReader {
 public:
  TerminalReader(const char* prompt, bool save_history)
      : prompt_(prompt), redraw_(isatty(STDOUT_FILENO) != 0), save_history_(save_history) {
    history_ = history_init();
    HistEvent event;
    history(history_, &event, H_SETSIZE, 1000);
    history(history_, &event, H_SETUNIQUE, 1);
    // A missing or unreadable history file only means no history.
    if (!history_file_.empty()) history(history_, &event, H_LOAD, history_file_.c_str());
    editor_ = el_init("besedka-cli", stdin, stdout, stderr);
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_PROMPT, &TerminalReader::Prompt);
    el_set(editor_, EL_EDITOR, "emacs");
    // Restores the terminal around Ctrl+C, Ctrl+Z and window resizes.
    el_set(editor_, EL_SIGNAL, 1);
    el_set(editor_, EL_HIST, history, history_);
    el_set(editor_, EL_GETCFN, &TerminalReader::ReadCharacter);
    // The user's own key bindings; never a file from the data folder.
    if (const char* home = std::getenv("HOME")) {
      el_source(editor_, (std::string(home) + "/.editrc").c_str());
    }
  }

  ~TerminalReader() override {
    el_end(editor_);
    history_end(history_);
  }

  TerminalReader(const TerminalReader&) = delete;
  TerminalReader& operator=(const TerminalReader&) = delete;

  std::optional<std::string> ReadLine(Ticker* ticker, const std::function<void()>& tick) override {
    ticker_ = ticker;
    tick_ = &tick;
    editing_ = true;
    int count = 0;
    const char* line = el_gets(editor_, &count);
    editing_ = false;
    if (Interrupted() || line == nullptr || count <= 0) {
      // Ctrl+C and Ctrl+D leave the cursor after the prompt.
      std::fputc('\n', stdout);
      return std::nullopt;
    }
    std::string text(line, static_cast<size_t>(count));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) {
      HistEvent event;
      history(history_, &event, H_ENTER, text.c_str());
      SaveHistory();
    }
    return text;
  }

  void Print(const std::string& utf8_line, bool to_stderr) override {
    // Clear the line being typed, print, then let libedit draw it again.
    if (editing_ && redraw_) {
      std::fputs("\r\x1b[K", stdout);
      std::fflush(stdout);
    }
    FILE* stream = to_stderr ? stderr : stdout;
    std::fputs(utf8_line.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
    if (editing_) el_set(editor_, EL_REFRESH);
  }

 private:
  // Saved after every line, so a Ctrl+C or a closed terminal keeps it; a
  // history that cannot be saved is not worth a message in the conversation.
  void SaveHistory() {
    if (history_file_.empty() || !save_history_) return;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(history_file_).parent_path(), error);
    HistEvent event;
    history(history_, &event, H_SAVE, history_file_.c_str());
    // Private: it holds what the user said.
    chmod(history_file_.c_str(), S_IRUSR | S_IWUSR);
  }

  static char* Prompt(EditLine* editor) {
    TerminalReader* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return const_cast<char*>(self->prompt_);
  }

  static int ReadCharacter(EditLine* editor, wchar_t* character) {
    TerminalReader* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return self->NextCharacter(character);
  }

  // 1 and the character; 0 at end of input; -1 when interrupted.
  int NextCharacter(wchar_t* character) {
    for (;;) {
      if (Interrupted()) return -1;
      if (ticker_->TakeDue()) {
        (*tick_)();
        continue;
      }
      pollfd input{STDIN_FILENO, POLLIN, 0};
      const int ready = poll(&input, 1, ticker_->MillisecondsToNext());
      if (ready < 0 && errno != EINTR) return -1;
      if (ready <= 0) continue;
      char byte;
      const ssize_t got = read(STDIN_FILENO, &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return got == 0 ? 0 : -1;
      const size_t used = std::mbrtowc(character, &byte, 1, &shift_state_);
      if (used == static_cast<size_t>(-2)) continue;  // the rest of a UTF-8 sequence
      if (used == static_cast<size_t>(-1)) {
        // Not UTF-8: kept as a character the code page lacks, so the line is refused.
        shift_state_ = std::mbstate_t();
        *character = L'\uFFFD';
      }
      return 1;
    }
  }

  const char* prompt_;
  bool redraw_;
  bool save_history_;
  const std::string history_file_ = HistoryFile();
  EditLine* editor_ = nullptr;
  History* history_ = nullptr;
  std::mbstate_t shift_state_ = std::mbstate_t();
  bool editing_ = false;
  Ticker* ticker_ = nullptr;
  const std::function<void()>* tick_ = nullptr;
};

}  // namespace

std::unique_ptr<LineReader> NewTerminalReader(const char* prompt, bool save_history) {
  return std::make_unique<TerminalReader>(prompt, save_history);
}

}  // namespace besedka
