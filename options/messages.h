// Messages in the user's language: English texts in the code, translated
// through gettext from the catalogue of the text domain "besedka".
#ifndef BESEDKA_OPTIONS_MESSAGES_H_
#define BESEDKA_OPTIONS_MESSAGES_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace besedka {

// Takes the language of messages from the environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG) and finds the catalogue beside the program: in
// ../share/locale or ../../share/locale of its executable (installed), else
// in the build's locale folder. Only LC_MESSAGES and LC_CTYPE are taken from
// the environment, so numbers print the same everywhere. Translations come
// back in UTF-8 whatever the locale's code set. Call once, first in main().
void InitMessages();

// The translation of `english` (UTF-8), or `english` itself when there is
// none. xgettext finds the texts by this name.
const char* Tr(const char* english);

// The translation of the form of `one`/`many` that the count `n` takes in
// the user's language (Russian has three), English when there is none.
// xgettext finds the pair by this name.
const char* TrN(const char* one, const char* many, unsigned long n);

// Marks a text for the catalogue where it cannot be translated yet (a
// table's constant); Tr translates it where it is used.
constexpr const char* TrLater(const char* english) { return english; }

// `pattern` with %1, %2... replaced by `values` (all UTF-8): the order of the
// words is the translation's.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values);

// A message from the toolkit-free code, which names files in the program's
// Windows form ("Base\Words.Dat", "D:\Txt.Dat"), with paths as a Unix user
// types them ("Base/Words.Dat", "D/Txt.Dat").
std::string UnixPaths(std::string_view message);

}  // namespace besedka

#endif  // BESEDKA_OPTIONS_MESSAGES_H_
