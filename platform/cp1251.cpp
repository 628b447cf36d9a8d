/*
 * Converts text between Windows-1251 and UTF-8 by way of code points. Cp1251ToUnicode and
 * UnicodeToCp1251 read the same table in opposite directions, which keeps them inverse to each
 * other. Cp1251ToUtf8 copies ready-made forms from a table built on first use. Utf8ToCp1251,
 * LooksLikeUtf8 and SurveyUtf8 handle common characters themselves and leave the rest to
 * DecodeUtf8, which moves forward even on failure, so their loops always end.
 */
#include "platform/cp1251.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace besedka {

namespace {

// Code points of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
constexpr char16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// The UTF-8 form of every byte (one to three bytes, in memory order in the
// low bytes of `form`), built once.
struct Utf8Table {
  std::array<uint32_t, 256> form{};
  std::array<unsigned char, 256> size{};
  Utf8Table() {
    for (int b = 0; b < 256; ++b) {
      std::string utf8;
      AppendUtf8(Cp1251ToUnicode(static_cast<unsigned char>(b)), &utf8);
      // No code point of the page reaches 0x10000, so a form has at most three bytes and fits the
      // four of the entry; the rest stay zero.
      std::memcpy(&form[b], utf8.data(), utf8.size());
      size[b] = static_cast<unsigned char>(utf8.size());
    }
  }
};

const Utf8Table& Utf8Forms() {
  // Built at the first call; the language makes this initialization happen once even when threads
  // race to it.
  static const Utf8Table table;
  return table;
}

// Decodes one UTF-8 sequence at `s[*i]`, advancing `*i`. Returns false on a
// malformed sequence (then `*i` moves past one byte).
bool DecodeUtf8(std::string_view s, size_t* i, char32_t* cp) {
  // The caller must ensure that *i is inside `s`; there is no check for an empty rest.
  const auto b0 = static_cast<unsigned char>(s[*i]);
  int len;
  char32_t value;
  if (b0 < 0x80) {
    *cp = b0;
    ++*i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    value = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    value = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    value = b0 & 0x07;
  } else {
    ++*i;
    return false;
  }
  // The sequence is cut off by the end of the input. Checking here lets the loop below index
  // without a bound of its own.
  if (*i + len > s.size()) {
    ++*i;
    return false;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[*i + k]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is skipped, since the byte that broke the sequence may itself begin a
      // good character.
      ++*i;
      return false;
    }
    value = (value << 6) | (b & 0x3F);
  }
  // The smallest value that needs each length, indexed by length. C0 80 decodes to 0, below 0x80,
  // and is refused as overlong; surrogates and values past U+10FFFF are refused too.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kMin[len] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++*i;
    return false;
  }
  *i += len;
  *cp = value;
  return true;
}

}  // namespace

char32_t Cp1251ToUnicode(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte < 0xC0) return kUpperHalf[byte - 0x80];
  // The letters run in the same order in both sets: 0xCF is 15 past 0xC0 and gives U+041F.
  return 0x0410 + (byte - 0xC0);
}

std::optional<unsigned char> UnicodeToCp1251(char32_t code_point) {
  if (code_point < 0x80) return static_cast<unsigned char>(code_point);
  if (code_point >= 0x0410 && code_point <= 0x044F) {
    return static_cast<unsigned char>(0xC0 + (code_point - 0x0410));
  }
  // A linear search is enough for what remains, as ASCII and the main Russian letters have
  // returned above.
  for (int i = 0; i < 64; ++i) {
    if (kUpperHalf[i] == code_point) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

std::string CodePointName(char32_t code_point) {
  char name[16];
  // Four digits at least, eight at most: with "U+" and the ending zero that is 11 characters,
  // within the buffer.
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // Four, six and six bits: U+20AC becomes E2 82 AC.
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  const Utf8Table& table = Utf8Forms();
  size_t size = 0;
  for (char c : cp1251) size += table.size[static_cast<unsigned char>(c)];
  // Each byte's form is stored as four bytes, of which the next overwrite
  // what is not its own: three bytes to spare after the last.
  std::string out(size + 3, '\0');
  char* p = out.data();
  for (char c : cp1251) {
    const auto b = static_cast<unsigned char>(c);
    // A fixed four bytes whatever the size; `p` then moves by the true size only.
    std::memcpy(p, &table.form[b], 4);
    p += table.size[b];
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

Utf8Conversion Utf8ToCp1251(std::string_view utf8) {
  Utf8Conversion result;
  // The mark's length is kept because first_rejected_at counts from the start of the input as
  // given, while `i` counts from after the mark.
  const size_t mark = utf8.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  utf8.remove_prefix(mark);
  result.text.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    // The common cases first: ASCII, and the Russian letters А..я (U+0410
    // to U+044F, two bytes from D0 90 to D1 8F).
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 < 0x80) {
      result.text.push_back(static_cast<char>(b0));
      ++i;
      continue;
    }
    if ((b0 == 0xD0 || b0 == 0xD1) && i + 1 < utf8.size()) {
      const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
      const unsigned cp = ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu);
      // The range matters: D0 81 is U+0401, outside the run of letters, and must go through the
      // table below.
      if ((b1 & 0xC0) == 0x80 && cp >= 0x0410 && cp <= 0x044F) {
        result.text.push_back(static_cast<char>(0xC0 + (cp - 0x0410)));
        i += 2;
        continue;
      }
    }
    char32_t cp;
    const size_t start = i;
    if (!DecodeUtf8(utf8, &i, &cp)) {
      result.invalid_utf8 = true;
      // One '?' for each malformed byte, not for each sequence: E2 82 at the end of the input
      // gives two.
      result.text.push_back('?');
      continue;
    }
    if (auto byte = UnicodeToCp1251(cp)) {
      result.text.push_back(static_cast<char>(*byte));
    } else {
      if (result.rejected.empty()) result.first_rejected_at = mark + start;
      result.rejected.push_back(cp);
      result.text.push_back('?');
    }
  }
  return result;
}

bool LooksLikeUtf8(std::string_view bytes) {
  bool multibyte = false;
  size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    if (!DecodeUtf8(bytes, &i, &cp)) return false;
    multibyte = true;
  }
  // Plain ASCII gets here with false, as it reads the same either way.
  return multibyte;
}

Utf8Survey SurveyUtf8(std::string_view bytes) {
  Utf8Survey survey;
  size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t start = i;
    char32_t cp;
    if (DecodeUtf8(bytes, &i, &cp)) {
      ++survey.multibyte;
    } else if (survey.stray++ == 0) {
      survey.first_stray_at = start;
    }
  }
  return survey;
}

}  // namespace besedka
