// Text that users give the tool (files they edited, arguments they typed),
// turned into Windows-1251 rows, with a clear refusal for what the code page
// cannot hold.
#ifndef BESEDKA_CLI_DATA_TEXT_INPUT_H_
#define BESEDKA_CLI_DATA_TEXT_INPUT_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_list_file.h"

namespace besedka {

// "😀 (U+1F600) α (U+03B1)": the characters, each with its code point.
std::string DescribeCharacters(const std::vector<char32_t>& code_points);

// Why a file could not be read, in the user's language: "line 3: U+00E9, a
// character Windows-1251 lacks".
std::string DescribeUnreadable(const Unreadable& why);

// The rows of a text file in Windows-1251: well-formed UTF-8 is taken as
// UTF-8 (a byte-order mark dropped), anything else as Windows-1251 bytes;
// CR LF, CR and LF end a row and a final line break adds none. Throws Failure
// for a text holding a NUL byte, for one mostly UTF-8 but holding a stray
// byte (FindBrokenUtf8), and for characters Windows-1251 cannot hold,
// naming the first few lines that hold them (numbered from 1).
// `progress`, when given, is told the share of the work done now and then.
std::vector<std::string> TextRows(std::string_view bytes,
                                  const std::function<void(double share)>& progress = {});

// `utf8` for standard output: control characters shown visibly
// (ShowControls) when it is a terminal, byte for byte into a pipe or file.
// Taken by value: in a pipe the text is handed on, never copied.
std::string ForStandardOutput(std::string utf8);

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_TEXT_INPUT_H_
