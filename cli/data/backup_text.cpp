/*
 * Turns the data files' rows into one editable UTF-8 text and parses such text back into sections.
 * The writer and the reader share the marker constants and mirror each other's escaping, so a
 * change to one needs the same change in the other. Reading is a single pass over the lines: text
 * before the first section, then rows added to the latest section, then the end line. Bad input
 * throws Failure, so a caller gets either the complete list of sections or none.
 */
#include "cli/data/backup_text.h"

#include <set>

#include "cli/data/data_command.h"
#include "cli/data/knowledge_rows.h"
#include "cli/data/text_input.h"
#include "options/messages.h"
#include "platform/cp1251.h"

namespace besedka {
namespace {

constexpr std::string_view kMark = "===";
constexpr std::string_view kEnd = "=== end ===";

// A leading backslash is escaped too, so the reader can strip exactly one: the row "\x" is written
// as "\\x" and comes back as "\x".
bool NeedsEscape(std::string_view row) { return row.starts_with(kMark) || row.starts_with('\\'); }

// "Base/NAME" or "D/NAME": a file of the data folder or the exchange folder.
bool IsDataFileName(std::string_view name) {
  std::string_view rest;
  const std::string head = FoldCase(name.substr(0, 5));
  if (head == "BASE/") {
    rest = name.substr(5);
  } else if (head.starts_with("D/")) {
    rest = name.substr(2);
  } else {
    return false;
  }
  // With no further separator and no "." or "..", the name stays directly inside its folder.
  return !rest.empty() && rest != "." && rest != ".." &&
         rest.find_first_of("/\\") == std::string_view::npos;
}

std::string At(size_t line) {
  return Fill(Tr("line %1 of the backup"), {std::to_string(line + 1)});
}

}  // namespace

std::string WriteBackupText(const std::vector<BackupSection>& sections, std::string_view comment) {
  std::string out =
      "# Besedka data backup: every data file as a section of rows, in UTF-8.\n"
      "# " +
      std::string(comment) +
      "\n"
      "# A section starts with a line \"=== Base/NAME (RTF) ===\" (or \"(text)\") and holds\n"
      "# the file's rows, one per line. A row beginning with \"===\" or \"\\\" has a \"\\\"\n"
      "# put before it. Edit it as you like; restore it with:\n"
      "#   besedka-data restore FILE.txt\n"
      "\n";
  // No blank lines further on: every line of a section is a row.
  for (const BackupSection& section : sections) {
    out += "=== " + section.name + (section.rtf ? " (RTF)" : " (text)") + " ===\n";
    for (std::string_view row : section.rows) {
      if (NeedsEscape(row)) out += '\\';
      out += Cp1251ToUtf8(row);
      out += '\n';
    }
  }
  out += std::string(kEnd) + "\n";
  return out;
}

// The first line that is neither blank nor a "#" comment decides; input without such a line gives
// false.
bool LooksLikeBackup(std::string_view bytes) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(kMark)) return true;
    if (!line.empty() && !line.starts_with('#')) return false;
    start = end + 1;
  }
  return false;
}

std::vector<BackupSection> ReadBackupText(std::string_view bytes,
                                          const std::function<void(double share)>& progress) {
  const std::vector<std::string> lines = TextRows(bytes, progress);
  std::vector<BackupSection> sections;
  std::set<std::string> names;
  bool ended = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (ended) {
      if (!line.empty()) throw Failure{Fill(Tr("%1 comes after \"=== end ===\""), {At(i)})};
      continue;
    }
    // Must come before the kMark test: the end line also begins with "===" and would be taken for
    // a section named "end", then refused.
    if (line == kEnd) {
      ended = true;
      continue;
    }
    if (line.starts_with(kMark)) {
      std::string_view head = line;
      // The size test matters because "=== ===" (7 characters) passes both other tests with one
      // shared space, and size() - 8 below would wrap around.
      if (!head.starts_with("=== ") || !head.ends_with(" ===") || head.size() < 9) {
        throw Failure{Fill(Tr("%1 is not a section line \"=== Base/NAME ===\""), {At(i)})};
      }
      head = head.substr(4, head.size() - 8);
      BackupSection section;
      if (head.ends_with(" (RTF)")) {
        head.remove_suffix(6);
      } else if (head.ends_with(" (text)")) {
        head.remove_suffix(7);
        section.rtf = false;
      }
      section.name = Cp1251ToUtf8(head);
      if (!IsDataFileName(section.name)) {
        throw Failure{
            Fill(Tr("%1 names %2, not a file Base/NAME or D/NAME"), {At(i), section.name})};
      }
      // Compared with case folded, so "Base/a.dat" and "base/A.DAT" count as the same file.
      if (!names.insert(FoldCase(head)).second) {
        throw Failure{Fill(Tr("%1 names %2 a second time"), {At(i), section.name})};
      }
      sections.push_back(std::move(section));
      continue;
    }
    if (sections.empty()) {
      // Skipped only here: inside a section, blank lines and lines starting with "#" are rows.
      if (line.empty() || line.starts_with('#')) continue;
      throw Failure{Fill(Tr("%1 comes before the first section \"=== Base/NAME ===\""), {At(i)})};
    }
    sections.back().rows.AddRow(line.starts_with('\\') ? line.substr(1) : line);
  }
  if (!ended) {
    throw Failure{Tr("The backup has no closing \"=== end ===\" line: it may have been cut short")};
  }
  return sections;
}

}  // namespace besedka
