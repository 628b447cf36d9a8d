// For tests and benchmarks: RTF documents made to find work in the reader
// that grows faster than the document. Each kind is made for a scale `n`;
// its size grows in proportion to n, so a reader that is linear in its input
// does twice the work at 2n.
#ifndef BESEDKA_TESTING_RTF_HOSTILE_DOCS_H_
#define BESEDKA_TESTING_RTF_HOSTILE_DOCS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace besedka {

struct HostileRtf {
  const char* name;
  std::string (*make)(size_t n);
};

// Repeats `piece` n times, with "%" standing for the repetition's number.
inline std::string RepeatNumbered(const std::string& piece, size_t n, size_t first = 1) {
  std::string out;
  for (size_t i = first; i < first + n; ++i) {
    for (char c : piece) {
      if (c == '%') {
        out += std::to_string(i);
      } else {
        out += c;
      }
    }
  }
  return out;
}

// Kept below the reader's depth limit (4096) at the scales the tests use,
// so that the groups stay open rather than being skipped whole.
inline const std::vector<HostileRtf>& HostileRtfDocs() {
  static const std::vector<HostileRtf> docs = {
      {"default font changed in ever deeper groups",
       [](size_t n) { return "{\\rtf1 " + RepeatNumbered("{\\deff% x", n) + "}"; }},
      {"default font changed 4000 groups deep",
       [](size_t n) {
         return "{\\rtf1 " + std::string(4000, '{') + RepeatNumbered("\\deff% x", n) + "}";
       }},
      {"code page changed in ever deeper groups",
       [](size_t n) {
         return "{\\rtf1 " + RepeatNumbered("{\\ansicpg1252\\mac\\pc\\'cf", n) + "}";
       }},
      {"one huge font table",
       [](size_t n) {
         return "{\\rtf1{\\fonttbl" + RepeatNumbered("{\\f%\\fcharset204 F;}", n) + "}\\f7 x}";
       }},
      {"a font table a font, in ever deeper groups",
       [](size_t n) {
         return "{\\rtf1 " + RepeatNumbered("{{\\fonttbl{\\f%\\fcharset238 F;}}\\f% \\'cf", n) +
                "}";
       }},
      {"default font changed inside a growing font table",
       [](size_t n) { return "{\\rtf1{\\fonttbl" + RepeatNumbered("{\\f%\\deff% ", n) + "}}x}"; }},
      {"font changes in deep groups after a large font table",
       [](size_t n) {
         return "{\\rtf1{\\fonttbl" + RepeatNumbered("{\\f%\\fcharset204;}", n) + "}" +
                RepeatNumbered("{\\f%\\'cf", n) + "\\plain\\'cf}";
       }},
      {"long control words and parameters",
       [](size_t n) {
         const std::string word(n, 'w'), digits(n, '9');
         return "{\\rtf1 \\" + word + " x\\f" + digits + " y\\u" + digits + "?\\uc" + digits +
                " \\u1055" + word + "{\\*\\" + word + "}\\'cf}";
       }},
      {"many short control words",
       [](size_t n) { return "{\\rtf1 " + RepeatNumbered("\\f%\\b\\i0\\'cf\\u1055?", n) + "}"; }},
  };
  return docs;
}

}  // namespace besedka

#endif  // BESEDKA_TESTING_RTF_HOSTILE_DOCS_H_
