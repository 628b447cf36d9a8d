// Minimal reader; to be replaced by the full tolerant reader.
#include <cctype>

#include "platform/rtf.h"

namespace besedka {

// Recognises an RTF document by its first bytes and collects its text into rows. ReadRtf goes
// through the document once, adding bytes to a pending row that \par completes, while depth and
// skip_depth track the groups and keep the font table's contents out. It stops at the brace that
// closes the outermost group.
bool IsRtf(std::string_view bytes) { return bytes.starts_with("{\\rtf"); }

void ReadRtf(std::string_view doc, std::vector<std::string>* rows) {
  rows->clear();
  std::string row;
  // Set by each byte added since the last \par, so trailing text without a \par still becomes a
  // row, while a final \par adds no empty one.
  bool any = false;
  int depth = 0;
  int skip_depth = -1;
  size_t i = 0;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  while (i < doc.size()) {
    char c = doc[i];
    if (c == '{') {
      ++depth;
      ++i;
      // In {\rtf1{\fonttbl{\f0 Arial;}} the table opens at depth 2; the inner brace closes at 3
      // and changes nothing, the table's own at 2 ends the skipping.
      if (i < doc.size() && doc.substr(i).starts_with("\\fonttbl") && skip_depth < 0) skip_depth = depth;
      continue;
    }
    if (c == '}') {
      if (depth == skip_depth) skip_depth = -1;
      --depth;
      ++i;
      if (depth <= 0) break;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '\\' && i + 1 < doc.size()) {
      char d = doc[i + 1];
      if (d == '\\' || d == '{' || d == '}') {
        if (skip_depth < 0) row.push_back(d), any = true;
        i += 2;
        continue;
      }
      if (d == '\'' && i + 3 < doc.size()) {
        int h = hex(doc[i + 2]), l = hex(doc[i + 3]);
        if (h >= 0 && l >= 0 && skip_depth < 0) row.push_back(static_cast<char>(h * 16 + l)), any = true;
        i += 4;
        continue;
      }
      size_t j = i + 1;
      while (j < doc.size() && std::isalpha(static_cast<unsigned char>(doc[j]))) ++j;
      std::string_view word = doc.substr(i + 1, j - i - 1);
      if (j < doc.size() && (doc[j] == '-' || std::isdigit(static_cast<unsigned char>(doc[j])))) {
        ++j;
        while (j < doc.size() && std::isdigit(static_cast<unsigned char>(doc[j]))) ++j;
      }
      // One space belongs to the control word; a second is text.
      if (j < doc.size() && doc[j] == ' ') ++j;
      if (word == "par" && skip_depth < 0) {
        rows->push_back(std::move(row));
        row.clear();
        any = false;
      }
      i = (j == i + 1) ? i + 2 : j;
      continue;
    }
    if (skip_depth < 0) row.push_back(c), any = true;
    ++i;
  }
  if (any) rows->push_back(std::move(row));
}

}  // namespace besedka
