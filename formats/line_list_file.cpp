/*
 * Turns a file's bytes into rows and rows back into plain text. Decoding tries RTF first, then
 * rejects NUL bytes, then chooses between UTF-8 and Windows-1251; each refusal returns before the
 * list is touched, so a failed load leaves the old rows in place.
 */
#include "formats/line_list_file.h"

#include <cstdio>
#include <cstring>

#include "formats/line_list.h"
#include "formats/rtf.h"
#include "platform/cp1251.h"

namespace besedka {

namespace {

// The number, from 1, of the line that holds `bytes[at]`.
size_t LineAt(std::string_view bytes, size_t at) {
  size_t line = 1;
  for (size_t i = 0; i < at; ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && bytes[i + 1] != '\n')) ++line;
  }
  return line;
}

}  // namespace

std::string Unreadable::Describe() const {
  std::string out = "line " + std::to_string(line) + ": ";
  if (cause == Cause::kNulByte) return out + "a NUL byte";
  if (cause == Cause::kBrokenUtf8) {
    char text[64];
    std::snprintf(text, sizeof text, "byte 0x%02X at offset %zu", static_cast<unsigned>(character),
                  offset);
    return out + text + " is not UTF-8, as the text around it is";
  }
  return out + CodePointName(character) + ", a character Windows-1251 lacks";
}

bool FindBrokenUtf8(std::string_view bytes, Unreadable* why) {
  const Utf8Survey survey = SurveyUtf8(bytes);
  if (!survey.BrokenUtf8()) return false;
  const size_t at = survey.first_stray_at;
  *why = Unreadable{Unreadable::Cause::kBrokenUtf8, LineAt(bytes, at),
                    static_cast<unsigned char>(bytes[at])};
  // Set apart because the braces above fill only the first three fields.
  why->offset = at;
  return true;
}

bool DecodeLineList(std::string_view bytes, LineList* rows, Unreadable* why, TextOrigin origin) {
  if (IsRtf(bytes)) {
    ReadRtf(bytes, rows);
    return true;
  }
  // Comes after the RTF test, since an RTF document may be followed by a NUL, and before the UTF-8
  // one, since NUL is itself valid UTF-8.
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    const auto at = static_cast<size_t>(static_cast<const char*>(nul) - bytes.data());
    if (why != nullptr) *why = Unreadable{Unreadable::Cause::kNulByte, LineAt(bytes, at), 0};
    return false;
  }
  if (LooksLikeUtf8(bytes)) {
    // A '?' in place of a character would be saved as such: refused whole.
    const Utf8Conversion text = Utf8ToCp1251(bytes);
    if (!text.rejected.empty()) {
      if (why != nullptr) {
        *why = Unreadable{Unreadable::Cause::kNotInCp1251, LineAt(bytes, text.first_rejected_at),
                          text.rejected.front()};
      }
      return false;
    }
    rows->ClearKeepingRoom();
    // The text's size bounds the rows' bytes, as line breaks are not stored; the row count is
    // unknown until the split.
    rows->Reserve(0, text.text.size());
    SplitLines(text.text, rows);
  } else {
    // A local result, so that the check works when `why` is null.
    Unreadable broken;
    if (origin == TextOrigin::kOutside && FindBrokenUtf8(bytes, &broken)) {
      if (why != nullptr) *why = broken;
      return false;
    }
    rows->ClearKeepingRoom();
    rows->Reserve(0, bytes.size());
    SplitLines(bytes, rows);
  }
  rows->ShrinkToFit();
  return true;
}

void EncodePlainText(const LineList& rows, std::string* out) {
  out->clear();
  // The exact size, two bytes per row being CR LF: rows "ab" and "" take 2 + 4 = 6.
  out->reserve(rows.TextBytes() + 2 * rows.Count());
  for (std::string_view row : rows) {
    out->append(row);
    out->append("\r\n");
  }
}

}  // namespace besedka
