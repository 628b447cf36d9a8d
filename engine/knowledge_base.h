// The knowledge base: a header row (row 0, never read), then question rows of
// the form question "^" answer ";" answer ";" ... in Windows-1251. The file,
// not any buffer, is the store of record; these functions work on a list
// just loaded from it.
#ifndef BESEDKA_ENGINE_KNOWLEDGE_BASE_H_
#define BESEDKA_ENGINE_KNOWLEDGE_BASE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "formats/line_list.h"
#include "platform/random.h"

namespace besedka {

// The question of a row: the text before its first "^" that is not its first
// character. Nothing for a row without such a "^" (a row the learning never
// writes from a phrase without "^"); such a row equals no text. The result
// points into `row`.
std::optional<std::string_view> QuestionOf(std::string_view row);

// Appends `answer` and its closing ";" to `row`. A question row whose last
// answer lacks its ";" (a broken row) gets it first, or that answer would
// swallow the new one. A row without a question has no answers to close.
void AppendAnswer(std::string* row, std::string_view answer);

// The first row from row 1 on whose question equals `text` byte for byte,
// or 0 when none does.
size_t FindQuestionRow(const LineList& knowledge, std::string_view text);

// The lookup: the first row from row 1 on whose question the keyword scan
// finds in `current_input` (upper-cased input, Windows-1251), and one of its
// answers drawn with exactly one draw of `random`. Nothing when no row
// answers; no draw is made then.
//
// Rows without answers are passed over: those ending in their "^", and, as
// safe treatment of malformed rows, those without a usable "^" and those with
// no ";" after it (an answer is only text closed by ";"). The draw numbers
// the answers by every ";" of the row, the question's included: for
// "A;B.^X.;", answer 1 is "X." and answer 2 is "B.^X.". An answer runs to
// the next ";" (an empty answer takes the ";" it starts at and the next
// answer), or to the row's end.
std::optional<std::string> LookUp(const LineList& knowledge, std::string_view current_input,
                                  Random* random);

}  // namespace besedka

#endif  // BESEDKA_ENGINE_KNOWLEDGE_BASE_H_
