// besedka-data: the program's line-list files for ordinary text tools.
//
//   besedka-data show FILE            the rows of FILE as UTF-8, one per line
//   besedka-data import TEXTFILE FILE  the rows of a text file saved to FILE as RTF
//
// File names on the command line are plain file-system paths. A command that
// fails throws Failure: its message goes to standard error, the exit status
// is 1 (2 for a command line that makes no sense), and no file is changed.
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp1251.h"
#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/line_list.h"
#include "platform/line_list_file.h"
#include "platform/rtf.h"

namespace besedka {
namespace {

constexpr std::string_view kProgram = "besedka-data";

// A failed step: the message is UTF-8 and says what went wrong.
struct Failure {
  std::string message;
};

using Args = std::span<const std::string>;

struct Command {
  std::string_view name;
  std::string_view arguments;  // for the usage text
  std::string_view summary;
  size_t arg_count;
  void (*run)(Args args);
};

std::string ReadFileOrFail(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) throw Failure{FileError::CannotOpen(path).what()};
  return bytes;
}

void Show(Args args) {
  const std::string bytes = ReadFileOrFail(args[0]);
  std::vector<std::string> rows;
  if (!DecodeLineList(bytes, &rows)) throw Failure{FileError::FailedToLoadStream().what()};
  std::string out;
  for (const std::string& row : rows) {
    out += Cp1251ToUtf8(row);
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (std::fflush(stdout) != 0) throw Failure{"Cannot write to standard output"};
}

std::string CodePointName(char32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

// The rows of a text file in Windows-1251. A file that is well-formed UTF-8
// is taken as UTF-8, any other as Windows-1251 bytes. Characters Windows-1251
// cannot hold are refused, naming their lines (the first few of them).
std::vector<std::string> TextRows(std::string_view bytes) {
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    throw Failure{FileError::FailedToLoadStream().what()};
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<std::string> rows;
  SplitLines(bytes, &rows);
  if (!LooksLikeUtf8(bytes)) return rows;
  std::string refused;
  int refused_lines = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    Utf8Conversion converted = Utf8ToCp1251(rows[i]);
    if (!converted.rejected.empty() && ++refused_lines <= 5) {
      refused += "\n  line " + std::to_string(i + 1) + ":";
      for (char32_t cp : converted.rejected) {
        std::string utf8;
        AppendUtf8(cp, &utf8);
        refused += " " + utf8 + " (" + CodePointName(cp) + ")";
      }
    }
    rows[i] = std::move(converted.text);
  }
  if (refused_lines > 0) {
    if (refused_lines > 5)
      refused += "\n  and " + std::to_string(refused_lines - 5) + " more lines";
    throw Failure{"Windows-1251 cannot hold these characters; nothing was saved:" + refused};
  }
  return rows;
}

void Import(Args args) {
  const std::string& text_path = args[0];
  const std::string& target = args[1];
  const std::string bytes = ReadFileOrFail(text_path);
  if (IsRtf(bytes)) {
    // Its RTF source would become rows of the target.
    throw Failure{text_path + " is an RTF document, not text; turn it into text with '" +
                  std::string(kProgram) + " show' first"};
  }
  const std::vector<std::string> rows = TextRows(bytes);
  std::string rtf;
  WriteRtf(rows, &rtf);
  if (!WriteFileAtomically(target, rtf)) throw Failure{FileError::CannotCreate(target).what()};
  std::printf("%zu rows saved to %s\n", rows.size(), target.c_str());
}

// New commands go here.
constexpr Command kCommands[] = {
    {"show", "FILE", "print the rows of FILE (RTF or plain text) in UTF-8, one a line", 1, Show},
    {"import", "TEXTFILE FILE",
     "save the rows of TEXTFILE (UTF-8 or Windows-1251) to FILE as RTF;\n"
     "                         FILE is replaced whole, or left untouched on any error",
     2, Import},
};

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "Usage: %s COMMAND ARGUMENTS...\n"
               "Reads and writes Besedka's data files (Base/Words.Dat, the answer pools,\n"
               "the log, the exchange file) for ordinary text tools.\n\nCommands:\n",
               kProgram.data());
  for (const Command& command : kCommands) {
    std::string head = std::string(command.name) + " " + std::string(command.arguments);
    std::fprintf(to, "  %-22s %s\n", head.c_str(), command.summary.data());
  }
}

int Main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintUsage(stderr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintUsage(stdout);
    return 0;
  }
  for (const Command& command : kCommands) {
    if (args[0] != command.name) continue;
    if (args.size() - 1 != command.arg_count) {
      std::fprintf(stderr, "Usage: %s %s %s\n", kProgram.data(), command.name.data(),
                   command.arguments.data());
      return 2;
    }
    try {
      command.run(Args(args).subspan(1));
      return 0;
    } catch (const Failure& failure) {
      std::fprintf(stderr, "%s: %s\n", kProgram.data(), failure.message.c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "%s: unknown command '%s'\n", kProgram.data(), args[0].c_str());
  PrintUsage(stderr);
  return 2;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) { return besedka::Main(argc, argv); }
