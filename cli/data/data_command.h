// What every besedka-data command shares: its parsed command line, the way it
// fails, and where its output goes.
#ifndef BESEDKA_CLI_DATA_DATA_COMMAND_H_
#define BESEDKA_CLI_DATA_DATA_COMMAND_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// A command that cannot do its work throws Failure before it has changed
// anything (or, for a write that fails half-way, says what was saved). The
// message is UTF-8; the program prints it to standard error and exits with 1.
//
// It is not FileError (platform/file_error.h), though both end a step: a
// FileError carries the conversation's own message in Windows-1251, byte for
// byte as the window shows it and never translated, while a Failure is a
// translated UTF-8 sentence for the terminal that names file-system paths.
// One type would have to carry both encodings and both audiences.
struct Failure {
  std::string message;
};

// How many kept copies of old files stay unless --keep says otherwise.
inline constexpr size_t kKeptCopiesByDefault = 10;

// A command line after the options are taken out. All strings are UTF-8, as
// the terminal gives them.
struct Invocation {
  std::vector<std::string> args;       // the command's own arguments, in order
  std::optional<std::string> dir;      // --dir DIR: the folder that holds Base/
  bool force = false;                  // --force
  bool quiet = false;                  // --quiet: no progress bar
  bool dry_run = false;                // --dry-run: say what would change, change nothing
  bool no_header = false;              // --no-header: a file's first line is a row too
  bool growth = false;                 // --growth: stats draws the knowledge base's growth
  bool allow_empty = false;            // --allow-empty: import may empty a file
  bool repair = false;                 // --repair: tidy mends the rows that break the form
  bool json = false;                   // --json: export and import take JSON lines
  size_t keep = kKeptCopiesByDefault;  // --keep N: the kept copies that stay
  std::string command_line = "";       // as typed, for the note in a kept copy
};

// Exit statuses: 0 done, 1 failed (or, for check, bad rows found).
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;

// Writes UTF-8 text to standard output; throws Failure when it cannot.
void Print(std::string_view utf8);

// The file name that stands for standard input or output: "-".
inline bool IsStandardStream(std::string_view path) { return path == "-"; }

// All of standard input; throws Failure when it cannot be read, or when a
// line holds more than `longest_line` bytes. Such a line is read to the end
// of the input without being kept, so that endless input (/dev/zero) takes
// no more memory than a line.
std::string ReadStandardInput(size_t longest_line);

// The bytes of the file `path` names: standard input for "-", and any
// readable file read as a stream from its start, so that a pipe, a device
// or a shell's <(...) (/dev/fd/N) serve as a regular file does. A line of
// a file that is not a regular file may hold `longest_line` bytes at most,
// as for standard input (a regular file's size bounds it already). Throws
// Failure naming the file: missing, a folder, unreadable, a line too long.
// With `cannot_open`, a pattern naming the file as %1, a file that cannot
// be opened (missing, a folder) is reported with it instead.
std::string ReadInputFile(const std::string& path, size_t longest_line,
                          const char* cannot_open = nullptr);

// Rows of data files grow with every answer learned, and RTF spells each
// Cyrillic letter in four bytes: no row the program writes comes near this.
inline constexpr size_t kLongestRowLine = size_t{1} << 20;

// The commands. Each returns the exit status or throws Failure.
int ShowCommand(const Invocation& call);
int ImportCommand(const Invocation& call);
int ExportCommand(const Invocation& call);
int StatsCommand(const Invocation& call);
int CheckCommand(const Invocation& call);
int FindCommand(const Invocation& call);
int ForgetAnswerCommand(const Invocation& call);
int ForgetRowCommand(const Invocation& call);
int MergeCommand(const Invocation& call);
int BackupCommand(const Invocation& call);
int RestoreCommand(const Invocation& call);
int TeachCommand(const Invocation& call);
int TidyCommand(const Invocation& call);
int UndoCommand(const Invocation& call);
int KeptCommand(const Invocation& call);

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_DATA_COMMAND_H_
