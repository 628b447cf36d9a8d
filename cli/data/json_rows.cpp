/*
 * Converts rows of Windows-1251 text to JSON lines and back. On the way out, a row is split by
 * PartsOf, checked by PartProblem, then joined again and compared, and it falls back to a raw
 * "row" object when the two differ. On the way in, Text converts and checks each string, Part adds
 * the rule for questions and answers, and the accepted pieces are joined with "^" and ";". Both
 * directions share PartProblem, so what is written as question and answers passes that same check
 * when read.
 */
#include "cli/data/json_rows.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "cli/data/data_command.h"
#include "cli/data/knowledge_rows.h"
#include "cli/data/text_input.h"
#include "conversation/input_rule.h"
#include "options/messages.h"
#include "platform/cp1251.h"

namespace besedka {
namespace {

// Keys in the order written, question before answers.
using Json = nlohmann::ordered_json;

// What keeps `text` (Windows-1251) from being a question or an answer of
// its own; nullptr when nothing does.
const char* PartProblem(std::string_view text) {
  if (text.empty()) return TrLater("an empty question or answer");
  if (text.find_first_of("^;") != text.npos) {
    return TrLater("\"^\" or \";\" inside a question or answer, which would break the row");
  }
  return nullptr;
}

// The question and answers of `row` when they give it back whole.
std::optional<Json> QuestionAndAnswers(std::string_view row) {
  // A row without problems has its "^", so parts.question may be dereferenced below without a
  // test.
  if (!ProblemsOf(row).empty()) return std::nullopt;
  const RowParts parts = PartsOf(row);
  if (PartProblem(*parts.question) != nullptr) return std::nullopt;
  Json answers = Json::array();
  std::string rebuilt = std::string(*parts.question) + "^";
  for (const AnswerSpan& span : parts.answers) {
    const std::string_view answer = AnswerText(row, span);
    if (PartProblem(answer) != nullptr) return std::nullopt;
    answers.push_back(Cp1251ToUtf8(answer));
    rebuilt.append(answer).push_back(';');
  }
  // The last word on whether the split form is faithful: "Q^a;b;" becomes question "Q" and answers
  // "a" and "b", which join to the same bytes. Any difference sends the row out raw instead.
  if (rebuilt != row) return std::nullopt;
  Json line;
  line["question"] = Cp1251ToUtf8(*parts.question);
  line["answers"] = std::move(answers);
  return line;
}

// `value`, a text of line `line`, in Windows-1251; throws Failure for what
// no row may hold.
std::string Text(const Json& value, const std::string& line) {
  Utf8Conversion converted = Utf8ToCp1251(value.get<std::string>());
  if (!converted.rejected.empty()) {
    throw Failure{Fill(Tr("line %1: %2, a character Windows-1251 lacks"),
                       {line, DescribeCharacters(converted.rejected)})};
  }
  // A line break or NUL would split the row or end the file, whatever the
  // input field lets through.
  std::optional<char32_t> c = FirstControlCharacter(converted.text);
  // The length 3 is needed: built from the literal alone, the view would stop before the NUL and
  // never search for it.
  const size_t breaking = converted.text.find_first_of(std::string_view("\r\n\0", 3));
  // A breaking character takes precedence over an earlier control character, so it is the one the
  // message names.
  if (breaking != std::string::npos) c = static_cast<unsigned char>(converted.text[breaking]);
  if (c) {
    throw Failure{Fill(Tr("line %1 holds the control character %2, which no phrase may hold"),
                       {line, CodePointName(*c)})};
  }
  return std::move(converted.text);
}

// The question or answer `value` of line `line`, checked.
std::string Part(const Json& value, const std::string& line) {
  std::string text = Text(value, line);
  if (const char* problem = PartProblem(text)) {
    throw Failure{Fill(Tr("line %1: %2"), {line, Tr(problem)})};
  }
  return text;
}

}  // namespace

std::string RowsToJsonLines(const LineList& rows,
                            const std::function<void(size_t rows)>& progress) {
  std::string out;
  for (size_t i = 0; i < rows.Count(); ++i) {
    if (progress && i % 1024 == 0) progress(i);
    // Row 0 is never split, even when it looks like a question with answers, because the reader
    // tells a header by its key.
    std::optional<Json> line = i == 0 ? std::nullopt : QuestionAndAnswers(rows[i]);
    if (!line) {
      line = Json::object();
      (*line)[i == 0 ? "header" : "row"] = Cp1251ToUtf8(rows[i]);
    }
    // Without an indent, dump keeps the object on one line and escapes line breaks inside strings,
    // so "\n" only ever ends a line.
    out += line->dump();
    out += '\n';
  }
  if (progress) progress(rows.Count());
  return out;
}

std::vector<std::string> RowsFromJsonLines(std::string_view utf8,
                                           const std::function<void(double share)>& progress) {
  // A UTF-8 byte order mark is dropped first, otherwise it would become part of the first line's
  // JSON.
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  const size_t all = utf8.size();
  std::vector<std::string> rows;
  size_t number = 0;
  while (!utf8.empty()) {
    const size_t end = utf8.find('\n');
    std::string_view text = utf8.substr(0, end);
    utf8.remove_prefix(end == utf8.npos ? utf8.size() : end + 1);
    // Blank lines are counted too, so that the number in a message matches what an editor shows.
    ++number;
    if (progress && number % 4096 == 0) progress(1 - static_cast<double>(utf8.size()) / all);
    if (text.find_first_not_of(" \t\r") == text.npos) continue;
    const std::string line = std::to_string(number);
    // With exceptions off, bad JSON comes back as a discarded value, and the user gets a Failure
    // with the line number instead of the library's error.
    const Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
      throw Failure{Fill(Tr("line %1 is not a JSON object"), {line})};
    }
    const auto is_text = [&](const char* key) {
      // The order matters: on a const value, operator[] requires that the key exists.
      return value.contains(key) && value[key].is_string();
    };
    if (value.size() == 1 && is_text("header")) {
      // After a first line that is no header, rows already holds the empty row 0, so a later
      // header is refused here as well.
      if (!rows.empty()) throw Failure{Fill(Tr("line %1: a header after the first row"), {line})};
      rows.push_back(Text(value["header"], line));
      continue;
    }
    // A first line that is no header: the header is empty.
    if (rows.empty()) rows.emplace_back();
    if (value.size() == 1 && is_text("row")) {
      rows.push_back(Text(value["row"], line));
      continue;
    }
    if (value.size() != 2 || !is_text("question") || !value.contains("answers") ||
        !value["answers"].is_array()) {
      throw Failure{Fill(Tr("line %1 is none of {\"header\": TEXT}, {\"row\": TEXT} and "
                            "{\"question\": TEXT, \"answers\": [TEXT...]}"),
                         {line})};
    }
    // The "^" is added even when there are no answers, so question "Q" with an empty list gives
    // "Q^".
    std::string row = Part(value["question"], line) + "^";
    for (const Json& answer : value["answers"]) {
      if (!answer.is_string()) {
        throw Failure{Fill(Tr("line %1: an answer that is not a text"), {line})};
      }
      row += Part(answer, line) + ";";
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace besedka
