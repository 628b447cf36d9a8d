#include "cli/data/text_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/heap.h"
#include "conversation/input_rule.h"
#include "formats/line_list.h"
#include "options/messages.h"
#include "platform/cp1251.h"

namespace besedka {

namespace {

// Reads `fd` to its end, counting lines as ReadStandardInput describes.
// `name` is empty for standard input. Standard input past an overlong line
// is read to its end, unkept, so that the program writing to it is not cut
// off half-way; a named file is given up there.
std::string ReadStream(int fd, const std::string& name, size_t longest_line,
                       size_t expected_bytes = 0) {
  std::string bytes;
  bytes.reserve(expected_bytes);
  // Without a bound there is no line to count.
  const bool bounded = longest_line != SIZE_MAX;
  char buffer[65536];
  size_t line = 1;        // the line being read, from 1, as an editor counts them
  size_t line_bytes = 0;  // its bytes so far, without line breaks
  size_t overlong = 0;    // the first line longer than longest_line; 0: none
  char previous = '\0';
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const char* why = std::strerror(errno);
      throw Failure{name.empty() ? Fill(Tr("Cannot read standard input: %1"), {why})
                                 : Fill(Tr("Cannot read %1: %2"), {name, why})};
    }
    // Past an overlong line the input is refused: the rest is only read.
    if (overlong != 0) continue;
    for (ssize_t i = 0; bounded && i < got && overlong == 0; ++i) {
      const char c = buffer[i];
      if (c == '\r' || (c == '\n' && previous != '\r')) {
        ++line;
        line_bytes = 0;
      } else if (c != '\n' && ++line_bytes > longest_line) {
        overlong = line;
      }
      previous = c;
    }
    if (overlong == 0) bytes.append(buffer, static_cast<size_t>(got));
    if (overlong != 0 && !name.empty()) break;
  }
  if (overlong != 0) {
    const std::string limit = std::to_string(longest_line);
    throw Failure{name.empty()
                      ? Fill(TrN("line %1 of standard input is longer than %2 byte",
                                 "line %1 of standard input is longer than %2 bytes", longest_line),
                             {std::to_string(overlong), limit})
                      : Fill(TrN("line %1 of %2 is longer than %3 byte",
                                 "line %1 of %2 is longer than %3 bytes", longest_line),
                             {std::to_string(overlong), name, limit})};
  }
  return bytes;
}

}  // namespace

std::string ReadStandardInput(size_t longest_line) {
  return ReadStream(STDIN_FILENO, "", longest_line);
}

std::string ReadInputFile(const std::string& path, size_t longest_line, const char* cannot_open) {
  if (IsStandardStream(path)) return ReadStandardInput(longest_line);
  const std::string name = Shown(path);
  // Opening a named pipe waits for its writer, as cat does.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = errno;
    const bool folder = fd >= 0 && S_ISDIR(st.st_mode);
    if (fd >= 0) close(fd);
    if (cannot_open != nullptr) throw Failure{Fill(Tr(cannot_open), {name})};
    if (folder) throw Failure{Fill(Tr("%1 is a folder, not a file"), {name})};
    if (error == ENOENT) throw Failure{Fill(Tr("%1 does not exist"), {name})};
    throw Failure{Fill(Tr("Cannot read %1: %2"), {name, std::strerror(error)})};
  }
  std::string bytes;
  try {
    const bool regular = S_ISREG(st.st_mode);
    // The size only reserves room: the file is read to its end, whatever
    // that is; its size bounds its lines.
    const size_t size = regular ? static_cast<size_t>(st.st_size) : 0;
    if (regular) ReserveHeapForFiles(size);
    bytes = ReadStream(fd, name, regular ? SIZE_MAX : longest_line, size);
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
  return bytes;
}

std::string DescribeCharacters(const std::vector<char32_t>& code_points) {
  std::string out;
  for (char32_t cp : code_points) {
    if (!out.empty()) out += ' ';
    AppendUtf8(cp, &out);
    out += " (" + CodePointName(cp) + ")";
  }
  return out;
}

std::string DescribeUnreadable(const Unreadable& why) {
  const std::string line = std::to_string(why.line);
  if (why.cause == Unreadable::Cause::kNulByte) return Fill(Tr("line %1: a NUL byte"), {line});
  if (why.cause == Unreadable::Cause::kBrokenUtf8) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(why.character));
    return Fill(Tr("line %1: byte %2 at offset %3 is not UTF-8, as the text around it is"),
                {line, byte, std::to_string(why.offset)});
  }
  return Fill(Tr("line %1: %2, a character Windows-1251 lacks"),
              {line, CodePointName(why.character)});
}

std::vector<std::string> TextRows(std::string_view bytes,
                                  const std::function<void(double share)>& progress) {
  // The share of each step in the whole, as measured on a large text.
  const auto tell = [&](double share) {
    if (progress) progress(share);
  };
  tell(0);
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    throw Failure{Tr("Failed to Load Stream")};
  }
  if (Unreadable broken; FindBrokenUtf8(bytes, &broken)) {
    throw Failure{
        Fill(Tr("The text cannot be read (%1); nothing was saved"), {DescribeUnreadable(broken)})};
  }
  tell(0.15);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<std::string> rows;
  SplitLines(bytes, &rows);
  tell(0.6);
  if (!LooksLikeUtf8(bytes)) return rows;
  tell(0.7);
  constexpr int kShown = 5;
  std::string refused;
  int refused_lines = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (progress && i % 4096 == 0) progress(0.7 + 0.3 * static_cast<double>(i) / rows.size());
    Utf8Conversion converted = Utf8ToCp1251(rows[i]);
    if (!converted.rejected.empty() && ++refused_lines <= kShown) {
      refused += "\n  " + Fill(Tr("line %1: %2"),
                               {std::to_string(i + 1), DescribeCharacters(converted.rejected)});
    }
    rows[i] = std::move(converted.text);
  }
  if (refused_lines > 0) {
    if (refused_lines > kShown) {
      refused += "\n  " + Fill(TrN("and %1 more line", "and %1 more lines",
                                   static_cast<unsigned long>(refused_lines - kShown)),
                               {std::to_string(refused_lines - kShown)});
    }
    throw Failure{Tr("Windows-1251 cannot hold these characters; nothing was saved:") + refused};
  }
  return rows;
}

std::string ForStandardOutput(std::string utf8) {
  static const bool terminal = isatty(STDOUT_FILENO) != 0;
  return terminal ? ShowControls(utf8) : utf8;
}

}  // namespace besedka
