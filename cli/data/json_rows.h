// The knowledge base as JSON lines, the form other chat programs trade their
// knowledge in: one object a line, UTF-8.
//
//   {"header": "Беседка: вопрос^ответ;"}            row 0, first
//   {"question": "ПРИВЕТ!", "answers": ["Привет!"]}  a row question^answer;...
//   {"row": "БЕЗ КРЫШКИ"}                            any other row, as it is
//
// A row whose question and answers give it back byte for byte (a question
// and answers each without "^" and ";", none empty) is written as question
// and answers; a row that breaks the form, or one these rules would not
// give back, as "row", so that writing and reading give the same rows.
#ifndef BESEDKA_CLI_DATA_JSON_ROWS_H_
#define BESEDKA_CLI_DATA_JSON_ROWS_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_list.h"

namespace besedka {

// The JSON lines of `rows` (Windows-1251), each ended by "\n"; row 0 is the
// header.
// `progress`, when given, is told the rows written now and then, and all at
// the end.
std::string RowsToJsonLines(const LineList& rows,
                            const std::function<void(size_t rows)>& progress = {});

// The rows (Windows-1251) of JSON lines as RowsToJsonLines writes them;
// blank lines are skipped. A first line that is no header leaves row 0
// empty. Throws Failure naming the line (from 1) for a line that is not a
// JSON object, a key other than those above or of the wrong type, a header
// after the first line, a text Windows-1251 cannot hold or holding a
// control character, and a question or answer that would break the row:
// empty, or holding "^" or ";".
// `progress`, when given, is told the share read now and then.
std::vector<std::string> RowsFromJsonLines(std::string_view utf8,
                                           const std::function<void(double share)>& progress = {});

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_JSON_ROWS_H_
