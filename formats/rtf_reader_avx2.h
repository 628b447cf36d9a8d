// The RTF reader's block of 32 bytes at a time, for x86-64 processors with
// AVX2: compiled for AVX2 whatever the build's flags, and used only when
// HasAvx2() says the processor has it. Only formats/rtf_reader.cpp includes
// this, so that the reader's AVX2 loop can take ReadBlock inline.
#ifndef BESEDKA_FORMATS_RTF_READER_AVX2_H_
#define BESEDKA_FORMATS_RTF_READER_AVX2_H_

#if defined(__x86_64__) && defined(__GNUC__)
#define BESEDKA_RTF_AVX2 1
#else
#define BESEDKA_RTF_AVX2 0
#endif

#if BESEDKA_RTF_AVX2
#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>

namespace besedka::rtf_avx2 {

inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return has;
}

// For picking the bytes that a mask of 8 bits names out of 8: their indexes
// in order, then 0x80s.
struct PickTable {
  std::array<uint64_t, 512> picks{};  // then the same for the next 8 bytes
  PickTable() {
    for (unsigned m = 0; m < 256; ++m) {
      uint64_t pick = ~uint64_t{0} / 0xFF * 0x80;
      unsigned at = 0;
      for (unsigned i = 0; i < 8; ++i) {
        if (m & (1u << i)) {
          pick &= ~(uint64_t{0xFF} << (8 * at));
          pick |= uint64_t{i} << (8 * at++);
        }
      }
      picks[m] = pick;
      picks[256 + m] = pick + ~uint64_t{0} / 0xFF * 8;
    }
  }
};

inline const PickTable& Picks() {
  static const PickTable table;
  return table;
}

// Reads the text at `p` (the 3 bytes before it and 32 from it must be
// there): the plain ASCII bytes and \\'hh escapes that begin its first 32
// bytes, up to the first byte that is neither or the first escape that
// does not end in them. Writes the bytes they stand for at `*o` and moves
// it on (writing up to 8 bytes beyond); returns how many bytes it read. An
// escape whose first digit is 0 is left out as a bad one is: of those, NUL,
// CR and LF need Step, and the rest are rare.
//
// An escape is found at its last digit. A backslash is never plain text,
// so every backslash before the first byte left out starts an escape, and
// the escapes found are the tokens there are. The block's length comes
// from compares alone, so that the next block need not wait for where each
// word ends.
[[gnu::target("avx2,popcnt")]] inline unsigned ReadBlock(const unsigned char* p, char** o,
                                                         const uint64_t* picks) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i back3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 3));
  const __m256i back2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 2));
  // Hex digits: '0' to '9' (high nibble 3), 'A' to 'F' and 'a' to 'f'
  // (high nibble 4 or 6, low nibble 1 to 6), found by their nibbles.
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i low_nibble = _mm256_and_si256(v, nibble);
  const __m256i high_nibble = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
  const __m256i by_high =
      _mm256_shuffle_epi8(_mm256_setr_epi8(0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                          high_nibble);
  const __m256i by_low =
      _mm256_shuffle_epi8(_mm256_setr_epi8(1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 3, 3,
                                           3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0),
                          low_nibble);
  const __m256i not_hex =
      _mm256_cmpeq_epi8(_mm256_and_si256(by_high, by_low), _mm256_setzero_si256());
  // A digit's value: its low nibble, plus 9 for a letter.
  const __m256i digit = _mm256_add_epi8(
      low_nibble,
      _mm256_shuffle_epi8(_mm256_setr_epi8(0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                          high_nibble));
  // Each byte's digit and the one before it, as 16 * the first + the second.
  const __m256i before =
      _mm256_alignr_epi8(digit, _mm256_permute2x128_si256(digit, digit, 0x08), 15);
  const __m256i value = _mm256_or_si256(
      _mm256_and_si256(_mm256_slli_epi16(before, 4), _mm256_set1_epi8(static_cast<char>(0xF0))),
      digit);
  // Where an escape may end: none in the first 3 bytes, as none begins
  // before `p`. Where the bytes read count, these are the escapes: the
  // backslash 3 bytes back is read, so it begins an escape, and if that is a
  // bad one, the reading stops there.
  const __m256i escape_end = _mm256_and_si256(
      _mm256_and_si256(_mm256_cmpeq_epi8(back3, _mm256_set1_epi8('\\')),
                       _mm256_cmpeq_epi8(back2, _mm256_set1_epi8('\''))),
      _mm256_setr_epi8(0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  const __m256i bytes = _mm256_blendv_epi8(v, value, escape_end);
  const __m256i special =
      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\\')),
                      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('{')),
                                      _mm256_cmpeq_epi8(v, _mm256_set1_epi8('}'))));
  const __m256i printable = _mm256_cmpgt_epi8(v, _mm256_set1_epi8(0x1F));  // 0x20 to 0x7F
  // Bit i: about byte i. An escape's bit is at its last digit; none can
  // begin before `p`.
  const auto hex = ~static_cast<uint32_t>(_mm256_movemask_epi8(not_hex));
  const auto zero =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('0'))));
  const uint32_t escapes =
      static_cast<uint32_t>(_mm256_movemask_epi8(escape_end)) & hex & ((hex & ~zero) << 1);
  const auto plain =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_andnot_si256(special, printable)));
  const uint32_t in_escape = (escapes >> 3) | (escapes >> 2) | (escapes >> 1) | escapes;
  const auto used = static_cast<unsigned>(std::countr_zero(~uint64_t{plain | in_escape}));
  const auto tokens =
      static_cast<uint32_t>((escapes | (plain & ~in_escape)) & ((uint64_t{1} << used) - 1));
  const __m128i halves[2] = {_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1)};
  char* out = *o;
  for (int k = 0; k < 4; ++k) {
    const unsigned m = (tokens >> (8 * k)) & 0xFF;
    const __m128i pick =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(picks + 256 * (k & 1) + m));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(halves[k >> 1], pick));
    out += std::popcount(m);
  }
  *o = out;
  return used;
}

}  // namespace besedka::rtf_avx2

#endif  // BESEDKA_RTF_AVX2
#endif  // BESEDKA_FORMATS_RTF_READER_AVX2_H_
