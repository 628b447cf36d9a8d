// The one rule for what a phrase may hold, shared by the window's input
// field and the terminal, so that both send exactly the same phrases.
#ifndef BESEDKA_CONVERSATION_INPUT_RULE_H_
#define BESEDKA_CONVERSATION_INPUT_RULE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// The input field's length limit, in characters (each one byte of
// Windows-1251).
inline constexpr size_t kMaxPhraseLength = 255;

// What becomes of one character typed or pasted into the field.
enum class InputCharacter {
  kKept,
  kBlank,    // a tab or line break (pasted text) becomes a space
  kControl,  // any other control character, C0 or C1, and DEL: not let in
  kForeign,  // not in Windows-1251: not let in
  // "^", which ends the question of a knowledge-base row: a phrase holding
  // it would be learned as a broken row, so it is not let in either.
  kRowMark,
};
InputCharacter ClassifyInputCharacter(char32_t c);

// Whether a line may be sent as a phrase, and why not.
struct PhraseCheck {
  // Every way a line can be refused has its own verdict here, so that each
  // front-end can say why in its own words.
  enum class Verdict { kSent, kNotUtf8, kForeign, kControl, kRowMark, kTooLong };
  Verdict verdict = Verdict::kSent;
  // kSent: the phrase, Windows-1251, blanks in place of tabs and breaks.
  std::string phrase;
  // kForeign: each character the code page lacks, once, in order of first
  // appearance; kControl, kRowMark: the first character refused.
  std::vector<char32_t> characters;
};

// Checks a line of UTF-8 as the field would take it, character by
// character, then its length.
PhraseCheck CheckPhrase(std::string_view utf8_line);

// The same rule for a line already in Windows-1251 (a line of a file):
// verdict kSent, kControl, kRowMark or kTooLong.
PhraseCheck CheckCp1251Phrase(std::string_view cp1251_line);

// The first character of Windows-1251 text that the field keeps out as a
// control character, if any.
std::optional<char32_t> FirstControlCharacter(std::string_view cp1251);

// UTF-8 text for a terminal: each character the field keeps out as a
// control character shown as `cat -v` shows it (ESC "^[", BEL "^G", DEL
// "^?", U+0098 "M-^X"), so that text from the data cannot steer the
// terminal; tabs and everything else stay.
std::string ShowControls(std::string_view utf8);

}  // namespace besedka

#endif  // BESEDKA_CONVERSATION_INPUT_RULE_H_
