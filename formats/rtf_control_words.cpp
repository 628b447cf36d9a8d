/*
 * Looks up what the RTF reader does with a control word, in a constant table kept in byte order of
 * the names. An entry pairs a name with an action and, for characters, with the byte to emit. The
 * compiler checks the order and the presence of "par", so a misplaced entry stops the build
 * instead of being missed by the binary search. FindControlWord hands out pointers into this
 * table, which stay valid for the whole run and are not the caller's to free.
 */
#include "formats/rtf_control_words.h"

#include <algorithm>
#include <iterator>

namespace besedka {

namespace {

// Sorted by name for binary search.
constexpr ControlWord kWords[] = {
    {"aftncn", RtfAction::kDestination},
    {"aftnsep", RtfAction::kDestination},
    {"aftnsepc", RtfAction::kDestination},
    {"ansicpg", RtfAction::kAnsiCodePage},
    {"author", RtfAction::kDestination},
    {"bin", RtfAction::kBin},
    {"bullet", RtfAction::kChar, 0x95},
    {"buptim", RtfAction::kDestination},
    {"category", RtfAction::kDestination},
    {"cell", RtfAction::kRowEnd},
    {"colortbl", RtfAction::kDestination},
    {"comment", RtfAction::kDestination},
    {"company", RtfAction::kDestination},
    {"cpg", RtfAction::kFontCodePage},
    {"creatim", RtfAction::kDestination},
    {"datastore", RtfAction::kDestination},
    {"deff", RtfAction::kDefaultFont},
    {"do", RtfAction::kDestination},
    {"doccomm", RtfAction::kDestination},
    {"docvar", RtfAction::kDestination},
    {"emdash", RtfAction::kChar, 0x97},
    {"emspace", RtfAction::kChar, ' '},
    {"endash", RtfAction::kChar, 0x96},
    {"enspace", RtfAction::kChar, ' '},
    {"f", RtfAction::kFont},
    {"fcharset", RtfAction::kFontCharset},
    {"filetbl", RtfAction::kDestination},
    {"fldinst", RtfAction::kDestination},
    {"fonttbl", RtfAction::kFontTable},
    {"footer", RtfAction::kDestination},
    {"footerf", RtfAction::kDestination},
    {"footerl", RtfAction::kDestination},
    {"footerr", RtfAction::kDestination},
    {"footnote", RtfAction::kDestination},
    {"ftncn", RtfAction::kDestination},
    {"ftnsep", RtfAction::kDestination},
    {"ftnsepc", RtfAction::kDestination},
    {"generator", RtfAction::kDestination},
    {"header", RtfAction::kDestination},
    {"headerf", RtfAction::kDestination},
    {"headerl", RtfAction::kDestination},
    {"headerr", RtfAction::kDestination},
    {"hlinkbase", RtfAction::kDestination},
    {"info", RtfAction::kDestination},
    {"keywords", RtfAction::kDestination},
    {"latentstyles", RtfAction::kDestination},
    {"ldblquote", RtfAction::kChar, 0x93},
    {"line", RtfAction::kRowEnd},
    {"listoverridetable", RtfAction::kDestination},
    {"listtable", RtfAction::kDestination},
    {"listtext", RtfAction::kDestination},
    {"lquote", RtfAction::kChar, 0x91},
    {"mac", RtfAction::kCharsetMac},
    {"manager", RtfAction::kDestination},
    {"nestcell", RtfAction::kRowEnd},
    {"nonshppict", RtfAction::kDestination},
    {"object", RtfAction::kDestination},
    {"operator", RtfAction::kDestination},
    {"page", RtfAction::kRowEnd},
    {"par", RtfAction::kRowEnd},
    {"pc", RtfAction::kCharsetPc},
    {"pca", RtfAction::kCharsetPca},
    {"pgdsctbl", RtfAction::kDestination},
    {"pict", RtfAction::kDestination},
    {"plain", RtfAction::kPlain},
    {"pn", RtfAction::kDestination},
    {"pntext", RtfAction::kDestination},
    {"pntxta", RtfAction::kDestination},
    {"pntxtb", RtfAction::kDestination},
    {"printim", RtfAction::kDestination},
    {"private", RtfAction::kDestination},
    {"qmspace", RtfAction::kChar, ' '},
    {"rdblquote", RtfAction::kChar, 0x94},
    {"revtbl", RtfAction::kDestination},
    {"revtim", RtfAction::kDestination},
    {"rquote", RtfAction::kChar, 0x92},
    {"rsidtbl", RtfAction::kDestination},
    {"sect", RtfAction::kRowEnd},
    {"shp", RtfAction::kDestination},
    {"shpinst", RtfAction::kDestination},
    {"shppict", RtfAction::kDestination},
    {"shprslt", RtfAction::kDestination},
    {"stylesheet", RtfAction::kDestination},
    {"subject", RtfAction::kDestination},
    {"tab", RtfAction::kChar, '\t'},
    {"tc", RtfAction::kDestination},
    {"template", RtfAction::kDestination},
    {"themedata", RtfAction::kDestination},
    {"title", RtfAction::kDestination},
    {"txe", RtfAction::kDestination},
    {"u", RtfAction::kUnicode},
    {"uc", RtfAction::kUc},
    {"userprops", RtfAction::kDestination},
    {"xe", RtfAction::kDestination},
    {"xmlnstbl", RtfAction::kDestination},
};

// Compares neighbours with a strict less-than, so a name entered twice fails just as one out of
// place does. A name sorts before a longer one that begins with it: "f" before "fcharset",
// "footer" before "footerf".
constexpr bool WordsSorted() {
  for (size_t i = 1; i < std::size(kWords); ++i) {
    if (!(kWords[i - 1].name < kWords[i].name)) return false;
  }
  return true;
}
// Without this check a new entry in the wrong place would compile, and the search could then pass
// over it or its neighbours, so that the reader ignored a word it has an action for.
static_assert(WordsSorted(), "kWords must stay sorted");

// A linear scan is enough here, as its result is needed only at compile time. An absent name gives
// the table's size, one past the last index, so the result must be checked before it is used.
constexpr size_t IndexOfWord(std::string_view name) {
  size_t i = 0;
  while (i < std::size(kWords) && kWords[i].name != name) ++i;
  return i;
}
constexpr size_t kPar = IndexOfWord("par");
// If the "par" entry were removed, kPar would be the table's size and the shortcut in
// FindControlWord would point past the end.
static_assert(kPar < std::size(kWords));

}  // namespace

const ControlWord* FindControlWord(std::string_view name) {
  // Gives the same entry the search would find and only saves its comparisons.
  if (name == "par") return &kWords[kPar];  // by far the most common word
  // Finds the first entry whose name is not less than `name`, which need not be a match: "pard"
  // lands on "pc", and a name that sorts after "xmlnstbl" lands on the end.
  const ControlWord* it =
      std::lower_bound(std::begin(kWords), std::end(kWords), name,
                       [](const ControlWord& w, std::string_view n) { return w.name < n; });
  // The end is ruled out first because it must not be dereferenced. The names must be equal in
  // full and in case, so "pard" gives nullptr rather than the action of "par".
  return (it != std::end(kWords) && it->name == name) ? it : nullptr;
}

}  // namespace besedka
