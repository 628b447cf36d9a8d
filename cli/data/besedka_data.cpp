// besedka-data: the program's data files for ordinary text tools, and the
// care of what it learned. See PrintUsage for the commands.
//
// Commands that work on a data folder take it from --dir DIR, else the
// current folder when it holds Base/, else the folder the installed besedka
// uses. They hold the folder's lock while they read and write, as the
// program does around each turn, so they can run while it is open. A command
// that fails prints its message to standard error and exits with 1 (2 for a
// command line that makes no sense), having changed nothing.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/data/data_command.h"
#include "platform/process_memory.h"

namespace besedka {

void Print(std::string_view utf8) {
  // A long text bypasses the buffer and fails in fwrite itself, where a
  // flush of the empty buffer would then report success.
  const size_t written = std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  if (written != utf8.size() || std::fflush(stdout) != 0) {
    throw Failure{std::string("Cannot write to standard output: ") + std::strerror(errno)};
  }
}

namespace {

constexpr std::string_view kProgram = "besedka-data";

struct Command {
  std::string_view name;
  std::string_view arguments;  // for the usage text
  std::string_view summary;
  size_t min_args;
  size_t max_args;
  int (*run)(const Invocation& call);
};

// New commands go here.
constexpr Command kCommands[] = {
    {"show", "FILE", "print the rows of FILE (RTF or plain text)\nin UTF-8, one a line", 1, 1,
     ShowCommand},
    {"import", "TEXTFILE FILE",
     "save the rows of TEXTFILE (UTF-8 or Windows-1251)\n"
     "to FILE as RTF; FILE is replaced whole, or left\n"
     "untouched on any error",
     2, 2, ImportCommand},
    {"stats", "",
     "count rows, questions, answers, duplicate and\n"
     "empty questions, pool rows, log blocks and the\n"
     "sizes of the files; --growth: chart the knowledge\n"
     "base's size over the logged sessions",
     0, 0, StatsCommand},
    {"check", "[FILE]",
     "list the knowledge-base rows that break its form\n"
     "(no \"^\", an answer without \";\", an empty answer);\n"
     "exit status 1 if any. FILE: another file to check",
     0, 1, CheckCommand},
    {"find", "TEXT",
     "list the rows of the knowledge base and of the\n"
     "answer pools that hold TEXT, in any letter case",
     1, 1, FindCommand},
    {"forget-answer", "ROW ANSWER", "remove ANSWER from row ROW of the knowledge base", 2, 2,
     ForgetAnswerCommand},
    {"forget-row", "[FILE] ROW [TEXT]",
     "remove row ROW of the knowledge base (not row 0)\n"
     "or of FILE (W1.Dat, W2.Dat...); with TEXT only if\n"
     "the row (or its question) still reads TEXT",
     1, 3, ForgetRowCommand},
    {"merge", "OTHER",
     "add the rows of OTHER whose question is new here,\n"
     "the answers new here, and the pools' new rows.\n"
     "OTHER: a folder holding Base/, a Base folder,\n"
     "a backup or a knowledge-base file; --no-header:\n"
     "a knowledge-base file's first line is a row too",
     1, 1, MergeCommand},
    {"backup", "FILE.txt",
     "write every file of Base/ and D/Txt.Dat into\n"
     "FILE.txt, one readable UTF-8 section per file",
     1, 1, BackupCommand},
    {"restore", "FILE.txt",
     "write the files of a backup back; over existing\n"
     "data only with --force, which keeps the old files\n"
     "in Base.bak-<date>-<time> beside Base/",
     1, 1, RestoreCommand},
    {"teach", "FILE",
     "learn the conversations of FILE (UTF-8 or\n"
     "Windows-1251 text, \"-\" for standard input): a\n"
     "blank line between conversations, each line\n"
     "answering the one before. --quiet: no progress\n"
     "bar",
     1, 1, TeachCommand},
    {"tidy", "",
     "fold the rows asking one question into the first\n"
     "of them; the old files are kept in\n"
     "Base.bak-<date>-<time>. --dry-run: only say what\n"
     "it would do",
     0, 0, TidyCommand},
};

constexpr int kUsageStatus = 2;

void PrintUsage(std::FILE* to) {
  std::string text = "Usage: " + std::string(kProgram) +
                     " [--dir DIR] [--force] COMMAND ARGUMENTS...\n"
                     "Reads and takes care of Besedka's data: the knowledge base Base/Words.Dat,\n"
                     "the answer pools Base/W1.Dat and Base/W2.Dat, the log and the other files.\n"
                     "\nCommands:\n";
  constexpr size_t kColumn = 31;
  for (const Command& command : kCommands) {
    std::string head = "  " + std::string(command.name) + " " + std::string(command.arguments);
    head.resize(std::max(head.size() + 1, kColumn), ' ');
    text += head;
    for (char c : command.summary) {
      text += c;
      if (c == '\n') text += std::string(kColumn, ' ');
    }
    text += '\n';
  }
  text +=
      "\nOptions:\n"
      "  --dir DIR   the folder that holds Base/; by default the current folder\n"
      "              when it holds Base/, else the folder the installed besedka\n"
      "              uses: $BESEDKA_DIR, else ${XDG_DATA_HOME:-~/.local/share}/besedka\n"
      "  --force     let backup replace its file and restore replace data\n"
      "  --quiet, --dry-run, --no-header, --growth: see teach, tidy, merge, stats\n"
      "  --          what follows is not an option (a TEXT starting with \"-\")\n"
      "\nROW numbers are those find and check show. Texts are UTF-8 and must be\n"
      "characters Windows-1251 can hold.\n";
  std::fputs(text.c_str(), to);
}

int UsageOf(const Command& command) {
  std::fprintf(stderr, "Usage: %s %s %s\n", kProgram.data(), command.name.data(),
               command.arguments.data());
  return kUsageStatus;
}

int Main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  Invocation call;
  std::optional<std::string> name;
  bool options_end = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!options_end && word.starts_with("-") && word.size() > 1) {
      if (word == "--") {
        options_end = true;
      } else if (word == "--help" || word == "-h") {
        PrintUsage(stdout);
        return kDone;
      } else if (word == "--force") {
        call.force = true;
      } else if (word == "--quiet") {
        call.quiet = true;
      } else if (word == "--dry-run") {
        call.dry_run = true;
      } else if (word == "--no-header") {
        call.no_header = true;
      } else if (word == "--growth") {
        call.growth = true;
      } else if (word == "--dir" && i + 1 < words.size()) {
        call.dir = words[++i];
      } else if (word.starts_with("--dir=")) {
        call.dir = word.substr(6);
      } else {
        std::fprintf(stderr, "%s: unknown option '%s'\n", kProgram.data(), word.c_str());
        PrintUsage(stderr);
        return kUsageStatus;
      }
    } else if (!name) {
      name = word;
    } else {
      call.args.push_back(word);
    }
  }
  if (!name) {
    PrintUsage(stderr);
    return kUsageStatus;
  }
  if (*name == "help") {
    PrintUsage(stdout);
    return kDone;
  }
  for (const Command& command : kCommands) {
    if (*name != command.name) continue;
    if (call.args.size() < command.min_args || call.args.size() > command.max_args) {
      return UsageOf(command);
    }
    try {
      return command.run(call);
    } catch (const Failure& failure) {
      std::fprintf(stderr, "%s: %s\n", kProgram.data(), failure.message.c_str());
      return kFailed;
    }
  }
  std::fprintf(stderr, "%s: unknown command '%s'\n", kProgram.data(), name->c_str());
  PrintUsage(stderr);
  return kUsageStatus;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  besedka::ReturnLargeBlocksToTheSystem();
  const int status = besedka::Main(argc, argv);
  // What reached standard output must have reached its file: a shell's
  // "show > copy" is only as good as this.
  const bool written = !std::ferror(stdout);
  const bool closed = std::fclose(stdout) == 0;
  if (status != besedka::kFailed && !(written && closed)) {
    std::fprintf(stderr, "besedka-data: cannot write to standard output: %s\n",
                 std::strerror(errno));
    return besedka::kFailed;
  }
  return status;
}
