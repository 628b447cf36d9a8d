// besedka-data: the program's data files for ordinary text tools, and the
// care of what it learned. See PrintUsage for the commands.
//
// Commands that work on a data folder take it by the rule every program
// follows (options/data_folder.h). They hold the folder's lock while they
// read and write, as the program does around each turn, so they can run
// while it is open. A command that fails prints its message to standard
// error and exits with 1 (2 for a command line that makes no sense), having
// changed nothing.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "conversation/input_rule.h"
#include "options/command_line.h"
#include "options/data_folder.h"
#include "options/messages.h"
#include "platform/folder_lock.h"
#include "platform/process_memory.h"

namespace besedka {

void Print(std::string_view utf8) {
  // A long text bypasses the buffer and fails in fwrite itself, where a
  // flush of the empty buffer would then report success.
  const size_t written = std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  if (written != utf8.size() || std::fflush(stdout) != 0) {
    throw Failure{Fill(Tr("Cannot write to standard output: %1"), {std::strerror(errno)})};
  }
}

namespace {

constexpr std::string_view kProgram = "besedka-data";

// The options beyond --help and --version, one bit each: a command takes
// those of its set, and refuses the others rather than ignore them.
enum Option : unsigned {
  kDir = 1U << 0,
  kWait = 1U << 1,
  kForce = 1U << 2,
  kQuiet = 1U << 3,
  kDryRun = 1U << 4,
  kNoHeader = 1U << 5,
  kGrowth = 1U << 6,
  kKeep = 1U << 7,
  kAllowEmpty = 1U << 8,
  kRepair = 1U << 9,
  kJson = 1U << 10,
};

constexpr struct {
  Option option;
  std::string_view spelt;
} kOptionNames[] = {
    {kDir, "--dir"},       {kWait, "--wait"},      {kForce, "--force"},
    {kQuiet, "--quiet"},   {kDryRun, "--dry-run"}, {kNoHeader, "--no-header"},
    {kGrowth, "--growth"}, {kKeep, "--keep"},      {kAllowEmpty, "--allow-empty"},
    {kRepair, "--repair"}, {kJson, "--json"},
};

// What every command that changes files takes: it keeps the old ones first
// (--keep) and can say what it would do instead (--dry-run).
constexpr unsigned kChanges = kDryRun | kKeep;
// What every command on the data folder takes.
constexpr unsigned kFolder = kDir | kWait;

struct Command {
  std::string_view name;
  const char* arguments;  // English, as summary; for the usage text
  const char* summary;    // English; translated when printed
  size_t min_args;
  size_t max_args;
  int (*run)(const Invocation& call);
  unsigned options;  // the Option bits it takes
};

// forget-row's rows at once; more is a list to edit by hand.
constexpr size_t kMostRowsForgotten = 1000;

// New commands go here.
constexpr Command kCommands[] = {
    {"show", TrLater("FILE"),
     TrLater("print the rows of FILE (RTF or plain text)\nin UTF-8, one a line"), 1, 1, ShowCommand,
     0},
    {"import", TrLater("TEXTFILE FILE"),
     TrLater("save the rows of TEXTFILE (UTF-8 or Windows-1251)\n"
             "to FILE as RTF; FILE is replaced whole, or left\n"
             "untouched on any error. Empty input over rows\n"
             "only with --allow-empty. --json: TEXTFILE holds\n"
             "JSON lines, as export --json writes them"),
     2, 2, ImportCommand, kWait | kChanges | kAllowEmpty | kQuiet | kJson},
    {"export", TrLater("[FILE]"),
     TrLater("write the knowledge base to FILE (\"-\" or none:\n"
             "standard output) in UTF-8, one row a line;\n"
             "--json: as JSON lines, which import --json reads"),
     0, 1, ExportCommand, kFolder | kForce | kQuiet | kJson},
    {"stats", "",
     TrLater("count rows, questions, answers, duplicate and\n"
             "empty questions, pool rows, log blocks and the\n"
             "sizes of the files; --growth: chart the knowledge\n"
             "base's size over the logged sessions"),
     0, 0, StatsCommand, kFolder | kGrowth | kQuiet},
    {"check", TrLater("[FILE]"),
     TrLater("list the knowledge-base rows that break its form\n"
             "(no \"^\", an answer without \";\", an empty answer,\n"
             "a second \"^\"); tidy --repair mends them;\n"
             "exit status 1 if any. FILE: another file to check"),
     0, 1, CheckCommand, kDir | kQuiet},
    {"find", TrLater("TEXT"),
     TrLater("list the rows of the knowledge base and of the\n"
             "answer pools that hold TEXT, in any letter case"),
     1, 1, FindCommand, kFolder},
    {"forget-answer", TrLater("ROW ANSWER"),
     TrLater("remove ANSWER from row ROW of the knowledge base"), 2, 2, ForgetAnswerCommand,
     kFolder | kChanges},
    {"forget-row", TrLater("[FILE] ROW [TEXT|ROW...]"),
     TrLater("remove row ROW of the knowledge base (not row 0)\n"
             "or of FILE (W1.Dat, W2.Dat...); with TEXT only if\n"
             "the row (or its question) still reads TEXT.\n"
             "Several ROWs remove all of them, numbered as\n"
             "before the command; so a TEXT of digits alone\n"
             "counts as a ROW"),
     1, kMostRowsForgotten + 1, ForgetRowCommand, kFolder | kChanges},
    {"merge", TrLater("OTHER"),
     TrLater("add the rows of OTHER whose question is new here,\n"
             "the answers new here, and the pools' new rows.\n"
             "OTHER: a folder holding Base/, a Base folder,\n"
             "a backup or a knowledge-base file; --no-header:\n"
             "a knowledge-base file's first line is a row too"),
     1, 1, MergeCommand, kFolder | kChanges | kNoHeader | kQuiet},
    {"backup", TrLater("FILE.txt"),
     TrLater("write every file of Base/ and D/Txt.Dat into\n"
             "FILE.txt, one readable UTF-8 section per file"),
     1, 1, BackupCommand, kFolder | kForce | kQuiet},
    {"restore", TrLater("FILE.txt"),
     TrLater("write the files of a backup back; over existing\n"
             "data only with --force, which keeps the old files\n"
             "in Base.bak-<date>-<time> beside Base/"),
     1, 1, RestoreCommand, kFolder | kChanges | kForce | kQuiet},
    {"teach", TrLater("FILE"),
     TrLater("learn the conversations of FILE (UTF-8 or\n"
             "Windows-1251 text, \"-\" for standard input): a\n"
             "blank line between conversations, each line\n"
             "answering the one before. --quiet: no progress\n"
             "bar"),
     1, 1, TeachCommand, kFolder | kChanges | kQuiet},
    {"tidy", "",
     TrLater("fold the rows asking one question into the first\n"
             "of them. --repair: first make each row that\n"
             "breaks the form a question row (the text before\n"
             "its first \"^\" the question, a \"^\" in its\n"
             "answers a space)"),
     0, 0, TidyCommand, kFolder | kChanges | kRepair | kQuiet},
    {"undo", TrLater("[KEPT]"),
     TrLater("put back the files of the newest kept copy (or of\n"
             "KEPT, a name kept shows), first keeping the\n"
             "present ones: an undo can be undone too"),
     0, 1, UndoCommand, kFolder | kChanges},
    {"kept", "",
     TrLater("list the kept copies of old files: when each was\n"
             "made, by which command, and its files and size"),
     0, 0, KeptCommand, kDir},
};

void PrintUsage(std::FILE* to) {
  std::string text =
      Fill(Tr("Usage: %1 [--dir DIR] [--force] COMMAND ARGUMENTS...\n"
              "Reads and takes care of Besedka's data: the knowledge base Base/Words.Dat,\n"
              "the answer pools Base/W1.Dat and Base/W2.Dat, the log and the other files.\n"
              "\nCommands:\n"),
           {kProgram});
  constexpr size_t kColumn = 31;
  for (const Command& command : kCommands) {
    std::string head = "  " + std::string(command.name);
    if (*command.arguments != '\0') head += " " + std::string(Tr(command.arguments));
    // Characters, not bytes: the arguments' names may be Cyrillic.
    size_t width = 0;
    for (char c : head) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // A head too wide for its column has the summary start below it.
    if (width < kColumn) {
      head.append(kColumn - width, ' ');
    } else {
      head += "\n" + std::string(kColumn, ' ');
    }
    text += head;
    for (const char* c = Tr(command.summary); *c != '\0'; ++c) {
      text += *c;
      if (*c == '\n') text += std::string(kColumn, ' ');
    }
    text += '\n';
  }
  text +=
      Tr("\nOptions:\n"
         "  -d, --dir DIR   work in DIR, the folder that holds Base/\n"
         "  -f, --force     let backup and export replace their file, restore data\n"
         "  -n, --dry-run   say what the command would change, and change nothing\n"
         "  --keep N        keep the newest N copies of old files (default 10)\n"
         "  --allow-empty   let import replace rows with empty input\n"
         "  -q, --quiet     no progress bar, which the long commands draw on standard\n"
         "                  error at a terminal\n"
         "  --no-header, --growth, --repair, --json:\n"
         "                  see merge, stats, tidy, export and import\n"
         "  --wait SECONDS  give up after SECONDS when another program holds the\n"
         "                  data folder's lock (default: wait for it)\n"
         "  -h, --help      show this help and exit\n"
         "  -V, --version   show the version and exit\n"
         "  --              what follows is not an option (a TEXT starting with \"-\")\n"
         "\n");
  text += DataFolderRuleHelp();
  text +=
      Tr("\nROW numbers are those find and check show. Texts are UTF-8 and must be\n"
         "characters Windows-1251 can hold.\n"
         "\nEvery command that changes files (import, merge, teach, tidy, forget-answer,\n"
         "forget-row, restore, undo) first keeps the files it changes in a folder\n"
         "Base.bak-<date>-<time> beside Base/, and names it in its last line; undo\n"
         "puts them back. Each kept copy takes the room of the files it holds.\n"
         "A command refuses an option it does not take.\n");
  text +=
      Tr("A FILE of \"-\" is standard input, or standard output for a file written; a\n"
         "pipe or <(...) is read as any file. find exits with status 1 when nothing\n"
         "matches. Scripts: LC_ALL=C gives the English messages, never translated.\n");
  std::fputs(text.c_str(), to);
}

// `arg` as a shell would need it, for the note of what made a kept copy.
std::string Quoted(std::string_view arg) {
  if (!arg.empty() && arg.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789-_./=:,+@%") == std::string_view::npos) {
    return std::string(arg);
  }
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int UsageOf(const Command& command) {
  std::string line = Tr("Usage:") + (" " + std::string(kProgram) + " " + std::string(command.name));
  if (*command.arguments != '\0') line += " " + std::string(Tr(command.arguments));
  std::fprintf(stderr, "%s\n", line.c_str());
  return kUsageStatus;
}

int Main(int argc, char** argv) {
  Invocation call;
  long long wait_ms = -1;
  unsigned given = 0;  // the Option bits on the command line
  CommandLine line;
  // An option without a value: it sets its field, and is noted as given.
  const auto flag = [&given](bool* field, Option option) {
    return [&given, field, option] {
      *field = true;
      given |= option;
    };
  };
  const CommandLineRules rules = {
      .program = kProgram.data(),
      .own = {{"force", 'f', flag(&call.force, kForce)},
              {"quiet", 'q', flag(&call.quiet, kQuiet)},
              {"dry-run", 'n', flag(&call.dry_run, kDryRun)},
              {"no-header", 0, flag(&call.no_header, kNoHeader)},
              {"growth", 0, flag(&call.growth, kGrowth)},
              {"allow-empty", 0, flag(&call.allow_empty, kAllowEmpty)},
              {"repair", 0, flag(&call.repair, kRepair)},
              {"json", 0, flag(&call.json, kJson)},
              {"keep", 0, nullptr,
               [&](const std::string& value) {
                 // At least one: a change that keeps no copy cannot be undone.
                 constexpr size_t kMostKept = 100000;
                 if (value.empty() || value.size() > 6 ||
                     value.find_first_not_of("0123456789") != std::string::npos) {
                   return false;
                 }
                 const size_t keep = std::stoul(value);
                 if (keep < 1 || keep > kMostKept) return false;
                 call.keep = keep;
                 given |= kKeep;
                 return true;
               }},
              {"wait", 0, nullptr,
               [&](const std::string& value) {
                 char* end = nullptr;
                 const double seconds = std::strtod(value.c_str(), &end);
                 if (value.empty() || *end != '\0' || !(seconds >= 0 && seconds <= 1e9)) {
                   return false;
                 }
                 wait_ms = static_cast<long long>(seconds * 1000);
                 given |= kWait;
                 return true;
               }}},
      .print_help = [] { PrintUsage(stdout); },
      .takes_arguments = true,
  };
  // As typed: reading the options reorders argv.
  for (int i = 0; i < argc; ++i) {
    call.command_line += (i == 0 ? std::string(kProgram) : " " + Quoted(argv[i]));
  }
  if (const std::optional<int> status = ReadCommandLine(rules, argc, argv, &line)) return *status;
  call.dir = line.dir;
  if (line.dir) given |= kDir;
  // A program that holds the lock and never lets go (stopped with Ctrl+Z)
  // must not hold us silently: say who it is, and give up when told to.
  SetLockWait({.still_waiting =
                   [](const std::string& holder) {
                     const std::string who = holder.empty() ? Tr("another program") : holder;
                     std::fprintf(stderr, "%s: %s\n", kProgram.data(),
                                  Fill(Tr("waiting for the data folder, locked by %1 "
                                          "(Ctrl+C stops, nothing changed)"),
                                       {who})
                                      .c_str());
                   },
               .limit_ms = wait_ms});
  if (line.arguments.empty()) {
    PrintUsage(stderr);
    return kUsageStatus;
  }
  const std::string name = line.arguments.front();
  call.args.assign(line.arguments.begin() + 1, line.arguments.end());
  if (name == "help") {
    PrintUsage(stdout);
    return kDone;
  }
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    if (call.args.size() < command.min_args || call.args.size() > command.max_args) {
      return UsageOf(command);
    }
    for (const auto& [option, spelt] : kOptionNames) {
      if ((given & option) == 0 || (command.options & option) != 0) continue;
      if (option == kDryRun) {
        return UsageFailure(kProgram.data(),
                            Fill(Tr("%1 changes no file: it does not take --dry-run"), {name}));
      }
      return UsageFailure(kProgram.data(),
                          Fill(Tr("%1 does not take %2"), {name, std::string(spelt)}));
    }
    // check FILE reads that file, never the data folder's.
    if (command.run == CheckCommand && !call.args.empty() && (given & kDir) != 0) {
      return UsageFailure(kProgram.data(), Tr("check FILE does not take --dir"));
    }
    int status = kFailed;
    try {
      status = command.run(call);
    } catch (const Failure& failure) {
      // A message may quote a row: at a terminal its control characters
      // are shown, never obeyed.
      const std::string message =
          isatty(STDERR_FILENO) != 0 ? ShowControls(failure.message) : failure.message;
      std::fprintf(stderr, "%s: %s\n", kProgram.data(), message.c_str());
    } catch (const std::bad_alloc&) {
      // Every command works out its changes in memory before it writes.
      std::fprintf(stderr, "%s: %s\n", kProgram.data(), Tr("Out of memory; nothing was changed"));
    }
    // Said after the command's own report, which tells what was changed.
    for (const std::string& path : TakeUnconfirmedSaves()) {
      std::fprintf(stderr, "%s: %s\n", kProgram.data(),
                   Fill(Tr("%1 is saved, but the disk did not confirm it, so a power cut may "
                           "still undo it; the change is made: do not run the command again"),
                        {Shown(path)})
                       .c_str());
      status = kFailed;
    }
    return status;
  }
  return UsageFailure(kProgram.data(), Fill(Tr("unknown command '%1'"), {name}));
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  besedka::InitMessages();
  besedka::ReturnLargeBlocksToTheSystem();
  // What reached standard output must have reached its file: a shell's
  // "show > copy" is only as good as this.
  return besedka::CloseStandardOutput("besedka-data", besedka::Main(argc, argv));
}
