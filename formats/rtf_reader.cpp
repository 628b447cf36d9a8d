// A tolerant RTF reader: the paragraphs of a document as Windows-1251 rows.
//
// The document is read in one pass, whole or in pieces. Groups carry the
// state that RTF scopes to them (font, \uc count, whether the group is text,
// the font table or skipped). Runs of plain text and \'hh escapes in a text
// group go through a tight loop; everything else takes one token at a time.
// Every output byte consumes at least one input byte, which bounds the row
// buffer.
//
// A piece may end inside a token. A token is acted on only once all of it
// is at hand (or the document ends there); otherwise the piece's reading
// stops before it, and the next piece starts with it. Whatever must outlive
// a piece (a skipped group's depth, \bin data still to skip, where a
// double-byte character's trail byte is due) is kept in members, positions
// as offsets into the whole document.
//
// Whatever the document holds, each token costs a bounded amount of work: the
// font table is a hash table, and a document-wide change (\deff, \ansicpg,
// a font table) reaches the groups still open as a new epoch, against which
// a group checks its code page only when it is the innermost one again,
// rather than by a walk over every open group.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "formats/hash_key.h"
#include "formats/rtf.h"
#include "formats/rtf_code_pages.h"
#include "formats/rtf_control_words.h"
#include "formats/rtf_reader_avx2.h"
#include "platform/cp1251.h"

namespace besedka {

namespace {

// Deeper groups are skipped whole: no real document nests this far, and the
// group stack stays small whatever the input.
constexpr size_t kMaxDepth = 4096;

enum class Dest : unsigned char { kText, kFontTable, kSkip };

struct Group {
  const CodePage* code_page;  // of `font`, as the document stood at `epoch`
  uint64_t epoch;
  int font;  // -1: the document's default font
  int uc;    // bytes of fallback after each \uN
  Dest dest;
};

bool IsLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The two bytes at `p` with the first in the low byte: one load where the
// machine's byte order allows.
unsigned LoadLittle16(const unsigned char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else {
    return static_cast<unsigned>(p[0] | (p[1] << 8));
  }
}

// Byte classes: 1 for bytes that stand for themselves in text.
struct ByteTables {
  std::array<unsigned char, 256> plain{};      // raw document bytes that are text
  std::array<unsigned char, 256> hex{};        // value of a hex digit, 0x10 when none
  std::array<unsigned char, 256> row_byte{};   // 1251 bytes a row may hold as they are
  std::array<unsigned char, 256> skip_stop{};  // bytes a skipped group must look at
  std::array<unsigned char, 256> word_char{};  // letters and digits: a control word goes on
  // The value of two hex digits, the first in the low byte of the index;
  // 0x100 when either is none, and for NUL, CR and LF, which end a row or
  // are dropped (Step sees to them).
  std::array<uint16_t, 65536> hex_pair{};
  ByteTables() {
    for (int b = 0; b < 256; ++b) {
      plain[b] = !(b == '\\' || b == '{' || b == '}' || b == '\r' || b == '\n' || b == 0);
      row_byte[b] = !(b == 0 || b == '\r' || b == '\n');
      skip_stop[b] = (b == '\\' || b == '{' || b == '}');
      word_char[b] = IsLetter(b) || IsDigit(b) || b == '-';
      hex[b] = 0x10;
    }
    for (int d = 0; d < 10; ++d) hex['0' + d] = static_cast<unsigned char>(d);
    for (int d = 0; d < 6; ++d) {
      hex['a' + d] = static_cast<unsigned char>(10 + d);
      hex['A' + d] = static_cast<unsigned char>(10 + d);
    }
    for (int i = 0; i < 65536; ++i) {
      const unsigned hi = hex[i & 0xFF], lo = hex[i >> 8];
      const unsigned value = (hi << 4) | lo;
      hex_pair[i] = static_cast<uint16_t>(((hi | lo) & 0x10) || !row_byte[value] ? 0x100 : value);
    }
  }
};

const ByteTables& Tables() {
  static const ByteTables tables;
  return tables;
}

struct Font {
  int number;
  int charset = -1;
  int code_page = 0;
};

// The fonts a document defines, by number, in separate chains. The chain of
// a number is picked by multiplying it with a key drawn once per process
// (multiply-shift): no document can aim its numbers at one chain, so a
// chain holds about one font whatever the numbers.
class FontTable {
 public:
  // The font numbered `number`, or nullptr; `*work` counts the fonts looked at.
  Font* Find(int number, uint64_t* work) {
    if (heads_.empty()) return nullptr;
    for (int32_t i = heads_[ChainOf(number)]; i >= 0; i = next_[i]) {
      ++*work;
      if (fonts_[i].number == number) return &fonts_[i];
    }
    return nullptr;
  }

  // The index of the font numbered `number`, added first if there is none.
  size_t Define(int number, uint64_t* work) {
    if (Font* font = Find(number, work)) return static_cast<size_t>(font - fonts_.data());
    if (fonts_.size() >= heads_.size()) Grow(work);
    const auto index = static_cast<int32_t>(fonts_.size());
    fonts_.push_back(Font{number});
    int32_t& head = heads_[ChainOf(number)];
    next_.push_back(head);
    head = index;
    return static_cast<size_t>(index);
  }

  Font& operator[](size_t index) { return fonts_[index]; }

 private:
  size_t ChainOf(int number) const {
    static const uint64_t key = NewHashKey() | 1;
    return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(number)) * key) >>
                               shift_);
  }

  // Twice the chains, so that there are never more fonts than chains.
  void Grow(uint64_t* work) {
    const size_t chains = heads_.empty() ? 16 : 2 * heads_.size();
    shift_ = 64 - std::countr_zero(chains);
    heads_.assign(chains, -1);
    for (size_t i = 0; i < fonts_.size(); ++i) {
      int32_t& head = heads_[ChainOf(fonts_[i].number)];
      next_[i] = head;
      head = static_cast<int32_t>(i);
    }
    *work += chains;
  }

  std::vector<Font> fonts_;     // in the order defined
  std::vector<int32_t> next_;   // the next font of each font's chain; -1: none
  std::vector<int32_t> heads_;  // the first font of each chain; -1: none
  int shift_ = 64;
};

class Reader {
 public:
  explicit Reader(LineList* rows) : rows_(rows), cp1251_(FindCodePage(1251)) {
    rows_->ClearKeepingRoom();
  }

  size_t Read(std::string_view bytes, bool last) {
    begin_ = p_ = bytes.data();
    end_ = bytes.data() + bytes.size();
    more_ = !last;
    stalled_ = false;
    if (finished_ || (started_ && stack_.empty())) {
      p_ = end_;  // nothing after the document's end counts
    } else if (started_ || Start(bytes)) {
      Run();
    } else {
      Stall(begin_);  // where the document begins is not known yet
    }
    if (last && !finished_) Finish();
    const auto used = static_cast<size_t>(p_ - begin_);
    base_ += used;
    if (stalled_) work_ += static_cast<size_t>(end_ - p_);  // to be looked at again
    return used;
  }

  bool done() const { return finished_ || (started_ && stack_.empty()); }

  void DropCompletedRows() {
    if (row_ == nullptr) {
      rows_->ClearKeepingRoom();
      return;
    }
    rows_->ClearKeepingPending(row_len_);
    row_ = rows_->RoomAtEnd(0, &row_capacity_);
  }

  uint64_t work() const { return work_; }

 private:
  // Finds where the document begins; false, consuming nothing, while that
  // is not known yet. Bytes that are no RTF document are read as if they
  // were one, from their first byte.
  bool Start(std::string_view bytes) {
    size_t start = RtfStart(bytes);
    if (start == std::string_view::npos) {
      if (more_ && MayBecomeRtf(bytes)) return false;
      start = 0;
    }
    started_ = true;
    p_ += start;
    if (p_ == end_) return true;  // an empty document: no rows
    ++p_;                         // the document's opening brace
    stack_.reserve(64);
    stack_.push_back({cp1251_, epoch_, -1, 1, Dest::kText});
    GrowRow();
    return true;
  }

  void Run() {
    if (bin_left_ > 0) ContinueBinary();
    while (!stack_.empty() && p_ < end_ && !stalled_) {
      const Group& top = stack_.back();
      if (top.dest == Dest::kSkip) {
        if (SkipToGroupEnd()) CloseGroup();
        continue;
      }
      if (top.dest == Dest::kText && fallback_ == 0 && !CodePageNow()->double_byte) {
        TextRun();
        if (p_ >= end_) break;
      }
      Step();
    }
    if (stack_.empty()) p_ = end_;  // nothing after the document's end counts
  }

  void Finish() {
    finished_ = true;
    if (row_ == nullptr) return;  // an empty document
    if (row_len_ > 0) EndRow();
    rows_->ShrinkToFit();
  }

  // The token that began at `token` needs bytes the piece does not hold:
  // the next Read starts with it.
  void Stall(const char* token) {
    p_ = token;
    stalled_ = true;
  }

  // Where `at`, a byte of the current piece, is in the whole document.
  uint64_t Offset(const char* at) const { return base_ + static_cast<uint64_t>(at - begin_); }

  // Plain text, \'hh escapes and \par in a text group, until a token that
  // needs more care or the last few bytes of the piece.
  void TextRun() {
    ++work_;
    const CodePage* page = CodePageNow();
    // Windows-1251 itself, the usual case, in a loop of its own that needs no
    // map: the escapes a row cannot hold (NUL, CR, LF) are already left to
    // Step by hex_pair.
    if (page == cp1251_) {
#if BESEDKA_RTF_AVX2
      if (rtf_avx2::HasAvx2()) {
        TextRunAvx2(*page);
        return;
      }
#endif
      TextRunIn<true, false>(*page);
    } else {
      TextRunIn<false, false>(*page);
    }
  }

#if BESEDKA_RTF_AVX2
  // The whole loop is compiled for AVX2, so that its rounds are inline.
  [[gnu::target("avx2,popcnt"), gnu::flatten]] void TextRunAvx2(const CodePage& page) {
    TextRunIn<true, true>(page);
  }
#endif

  // Where a text run is: the next byte to read and the next to write.
  // Below `safe` the run may look 4 bytes ahead; below `stop` the row
  // buffer has room too (each output byte takes at least one input byte),
  // and `full` says the buffer, not the bytes, set `stop`. The tables are
  // looked up once a run.
  struct TextCursor {
    const unsigned char* p;
    const unsigned char* end;
    const unsigned char* safe;
    const unsigned char* stop;
    char* o;
    bool full;
    const ByteTables& t;
    const unsigned char* map;    // the code page's bytes in Windows-1251
    const unsigned char* first;  // of the piece: a block looks back
    const uint64_t* picks;       // of the AVX2 blocks
  };

  template <bool identity, bool avx2>
  void TextRunIn(const CodePage& page) {
    const auto* end = reinterpret_cast<const unsigned char*>(end_);
    const auto* p = reinterpret_cast<const unsigned char*>(p_);
    TextCursor at{p,
                  end,
                  end - std::min<ptrdiff_t>(end - p, 4),
                  nullptr,
                  row_ + row_len_,
                  false,
                  Tables(),
                  page.to_cp1251.data(),
                  reinterpret_cast<const unsigned char*>(begin_),
                  nullptr};
#if BESEDKA_RTF_AVX2
    if constexpr (avx2) at.picks = rtf_avx2::Picks().picks.data();
#endif
    SetStop(&at);
    for (;;) {
      while (at.p < at.stop) {
        if constexpr (identity) {
          Rounds<avx2>(&at);
          if (at.p >= at.stop) break;
        }
        if (!CheckedToken<identity>(&at)) break;
      }
      row_len_ = static_cast<size_t>(at.o - row_);
      p_ = reinterpret_cast<const char*>(at.p);
      if (at.p < at.stop || !at.full) return;  // a token for Step, or the last bytes
      GrowRow();
      at.o = row_ + row_len_;
      SetStop(&at);
    }
  }

  [[gnu::always_inline]] void SetStop(TextCursor* at) const {
    const size_t room = row_capacity_ - static_cast<size_t>(at->o - row_);
    const size_t ahead = at->p < at->safe ? static_cast<size_t>(at->safe - at->p) : 0;
    at->full = ahead > room;
    at->stop = at->full ? at->p + room : at->p + ahead;
  }

  [[gnu::always_inline]] static bool AtPar(const TextCursor& at) {
    const unsigned char* p = at.p;
    return p[0] == '\\' && p[1] == 'p' && p[2] == 'a' && p[3] == 'r' && !at.t.word_char[p[4]];
  }

  [[gnu::always_inline]] void EndRowAtPar(TextCursor* at) {
    row_len_ = static_cast<size_t>(at->o - row_);
    EndRow();
    at->o = row_;
    at->p += at->p[4] == ' ' ? 5 : 4;
    // The line break writers put after \par, without another round.
    if (at->end - at->p >= 2 && at->p[0] == '\r' && at->p[1] == '\n') at->p += 2;
    SetStop(at);
  }

  // How a round of Rounds ended.
  enum class Round { kGoOn, kToken, kLeave };

  // Windows-1251 text in rounds. With AVX2, a round reads a block of 32
  // bytes whatever its words' lengths, which are random, so that the branch
  // at each word's end is gone. Otherwise, a round reads a word: up to eight
  // escapes, with one bound check and one check of their digits for the
  // round, then the plain byte after the word; a round with a bad escape
  // goes whole to CheckedToken. Either way a round ends at the \par that
  // ends a row. Below `stop` the round's bytes and the 5 after its last
  // token fit.
  template <bool avx2>
  [[gnu::always_inline]] void Rounds(TextCursor* at) {
    while (at->stop - at->p >= 32) {
      const Round round = avx2 ? BlockRound(at) : EscapeRound(at);
      if (round == Round::kGoOn) continue;
      if (round == Round::kLeave || !AtPar(*at)) break;  // a token for the checks
      EndRowAtPar(at);
    }
  }

  // Up to eight escapes at once, then the plain byte after them.
  [[gnu::always_inline]] static Round EscapeRound(TextCursor* at) {
    int n = 0;
    unsigned values = 0;  // above 0xFF: a bad escape
    for (; n < 8; ++n) {
      const unsigned char* q = at->p + 4 * n;
      if (LoadLittle16(q) != ('\\' | ('\'' << 8))) break;
      const unsigned value = at->t.hex_pair[q[2] | (q[3] << 8)];
      values |= value;
      at->o[n] = static_cast<char>(value);
    }
    if (values > 0xFF) return Round::kToken;
    at->o += n;
    at->p += 4 * n;
    return n == 8 ? Round::kGoOn : PlainByte(at);
  }

  // A block of 32 bytes read at once (AVX2), then a plain byte it leaves out.
  [[gnu::always_inline]] static Round BlockRound([[maybe_unused]] TextCursor* at) {
#if BESEDKA_RTF_AVX2
    const unsigned char* before = at->p;
    if (at->stop - at->p < 64 || at->p - at->first < 3) return Round::kLeave;
    // A block that stops in its last 3 bytes may have met an escape it does
    // not hold: the next block looks again.
    at->p += rtf_avx2::ReadBlock(at->p, &at->o, at->picks);
    if (at->p - before > 28) return Round::kGoOn;
    return PlainByte(at);
#else
    return Round::kLeave;
#endif
  }

  // The text byte that ended a round, if it is one.
  [[gnu::always_inline]] static Round PlainByte(TextCursor* at) {
    if (!at->t.plain[*at->p]) return Round::kToken;
    *at->o++ = static_cast<char>(*at->p++);
    return Round::kGoOn;
  }

  // One token of text with every check: a run of escapes (most of a Russian
  // document), a plain byte, a \par or a line break. False at a token that
  // needs Step.
  template <bool identity>
  [[gnu::always_inline]] bool CheckedToken(TextCursor* at) {
    const ByteTables& t = at->t;
    const unsigned char c = *at->p;
    if (c == '\\' && at->p[1] == '\'') {
      // A word's letters come one escape after another: a loop of their own
      // keeps the branch that ends it predictable.
      do {
        const unsigned value = t.hex_pair[at->p[2] | (at->p[3] << 8)];
        const unsigned char b =
            identity ? static_cast<unsigned char>(value) : at->map[value & 0xFF];
        if (value > 0xFF || (!identity && !t.row_byte[b])) return false;
        *at->o++ = static_cast<char>(b);
        at->p += 4;
      } while (at->p < at->stop && at->p[0] == '\\' && at->p[1] == '\'');
    } else if (t.plain[c]) {
      *at->o++ = static_cast<char>(identity ? c : at->map[c]);
      ++at->p;
    } else if (AtPar(*at)) {
      EndRowAtPar(at);
    } else if (c == '\r' || c == '\n') {
      ++at->p;
    } else {
      return false;
    }
    return true;
  }

  // One token, with every check.
  void Step() {
    ++work_;
    token_ = p_;
    const auto c = static_cast<unsigned char>(*p_++);
    switch (c) {
      case '{':
        fallback_ = 0;
        OpenGroup();
        break;
      case '}':
        fallback_ = 0;
        CloseGroup();
        break;
      case '\\':
        ControlToken();
        break;
      case '\r':
      case '\n':
        break;
      default:
        if (SkipAsFallback()) break;
        if (stack_.back().dest == Dest::kText) CodePageByte(c);
        break;
    }
  }

  void OpenGroup() {
    stack_.push_back(stack_.back());
    if (stack_.size() > kMaxDepth) stack_.back().dest = Dest::kSkip;  // skipped whole
  }

  void CloseGroup() {
    const bool font_table = stack_.back().dest == Dest::kFontTable;
    stack_.pop_back();
    if (font_table && !stack_.empty() && stack_.back().dest != Dest::kFontTable) {
      // The fonts are known now: the groups still open may use them.
      defining_ = -1;
      ++epoch_;
    }
  }

  // Consumes the skipped innermost group up to and including its closing
  // brace (the opening one is already read). Returns false when the bytes
  // run out first.
  bool SkipToGroupEnd() {
    ++work_;
    const ByteTables& t = Tables();
    while (p_ < end_) {
      const char* token = p_;
      const auto c = static_cast<unsigned char>(*p_++);
      if (!t.skip_stop[c]) continue;
      if (c == '{') {
        ++skip_depth_;
      } else if (c == '}') {
        if (skip_depth_ == 0) return true;
        --skip_depth_;
      } else if (p_ == end_) {  // a backslash
        if (more_) Stall(token);
        return false;
      } else if (IsLetter(static_cast<unsigned char>(*p_))) {
        std::string_view name;
        bool has_param;
        int param;
        if (!ReadWord(&name, &has_param, &param) && more_) {
          Stall(token);
          return false;
        }
        if (name == "bin") SkipBinary(has_param ? param : 0);
      } else {
        ++p_;  // \\, \{, \} and every other control symbol
      }
    }
    return false;
  }

  // After the backslash: a control word, a control symbol or \'hh.
  void ControlToken() {
    if (p_ == end_) {
      if (more_) Stall(token_);
      return;
    }
    const auto c = static_cast<unsigned char>(*p_);
    if (IsLetter(c)) {
      std::string_view name;
      bool has_param;
      int param;
      if (!ReadWord(&name, &has_param, &param) && more_) {
        Stall(token_);
        return;
      }
      OnControlWord(name, has_param, param);
      return;
    }
    if (c == '\'' && more_ && end_ - p_ < 3) {  // the quote and two digits
      Stall(token_);
      return;
    }
    ++p_;
    if (c == '\'') {
      unsigned value = 0;
      int digits = 0;
      const auto& hex = Tables().hex;
      while (digits < 2 && p_ < end_ && hex[static_cast<unsigned char>(*p_)] < 0x10) {
        value = value * 16 + hex[static_cast<unsigned char>(*p_++)];
        ++digits;
      }
      if (SkipAsFallback()) return;
      if (digits == 2 && stack_.back().dest == Dest::kText) {
        CodePageByte(static_cast<unsigned char>(value));
      }
      return;
    }
    if (SkipAsFallback()) return;
    Group& top = stack_.back();
    if (c == '*') {
      top.dest = Dest::kSkip;  // an ignorable destination: none we read
      return;
    }
    if (top.dest != Dest::kText) return;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Emit(c);
        break;
      case '~':
        Emit(0xA0);  // no-break space
        break;
      case '-':
        Emit(0xAD);  // soft hyphen
        break;
      case '_':
        Emit('-');  // non-breaking hyphen: 1251 has none
        break;
      case '\r':
      case '\n':
        EndRow();  // a backslash before a line break is \par
        break;
      default:
        break;
    }
  }

  // Reads a control word's name, optional numeric parameter and its one
  // space delimiter; p_ is at the first letter. The parameter saturates.
  // Returns false when the bytes ran out before the byte that ends the word
  // (at the document's end the word is read as it stands).
  bool ReadWord(std::string_view* name, bool* has_param, int* param) {
    const char* start = p_;
    while (p_ < end_ && IsLetter(static_cast<unsigned char>(*p_))) ++p_;
    *name = std::string_view(start, static_cast<size_t>(p_ - start));
    *has_param = false;
    *param = 0;
    if (p_ == end_) return false;
    bool negative = false;
    if (*p_ == '-') {
      if (p_ + 1 == end_) return false;
      if (IsDigit(static_cast<unsigned char>(p_[1]))) {
        negative = true;
        ++p_;
      }
    }
    if (IsDigit(static_cast<unsigned char>(*p_))) {
      *has_param = true;
      long long value = 0;
      while (p_ < end_ && IsDigit(static_cast<unsigned char>(*p_))) {
        value = std::min<long long>(value * 10 + (*p_++ - '0'), INT_MAX);
      }
      *param = static_cast<int>(negative ? -value : value);
      if (p_ == end_) return false;
    }
    if (*p_ == ' ') ++p_;
    return true;
  }

  void OnControlWord(std::string_view name, bool has_param, int param) {
    const ControlWord* word = FindControlWord(name);
    if (word != nullptr && word->action == RtfAction::kBin) {
      // Binary data is skipped even as fallback: it is not RTF.
      SkipAsFallback();
      SkipBinary(has_param ? param : 0);
      return;
    }
    if (SkipAsFallback() || word == nullptr) return;
    Group& top = stack_.back();
    switch (word->action) {
      case RtfAction::kRowEnd:
        if (top.dest == Dest::kText) EndRow();
        break;
      case RtfAction::kChar:
        if (top.dest == Dest::kText) Emit(word->byte);
        break;
      case RtfAction::kDestination:
        top.dest = Dest::kSkip;
        break;
      case RtfAction::kFontTable:
        if (top.dest == Dest::kText) top.dest = Dest::kFontTable;
        break;
      case RtfAction::kFont:
        if (top.dest == Dest::kFontTable) {
          defining_ = static_cast<ptrdiff_t>(fonts_.Define(param, &work_));
        } else {
          SetFont(&top, param);
        }
        break;
      case RtfAction::kFontCharset:
        if (top.dest == Dest::kFontTable && defining_ >= 0) fonts_[defining_].charset = param;
        break;
      case RtfAction::kFontCodePage:
        if (top.dest == Dest::kFontTable && defining_ >= 0) fonts_[defining_].code_page = param;
        break;
      case RtfAction::kDefaultFont:
        default_font_ = param;
        ++epoch_;
        break;
      case RtfAction::kAnsiCodePage:
        if (const CodePage* page = FindCodePage(param)) {
          ansi_code_page_ = page;
          ++epoch_;
        }
        break;
      case RtfAction::kCharsetMac:
      case RtfAction::kCharsetPc:
      case RtfAction::kCharsetPca:
        // The character set; \ansicpg, where there is one, says more.
        charset_code_page_ = FindCodePage(word->action == RtfAction::kCharsetMac  ? 10000
                                          : word->action == RtfAction::kCharsetPc ? 437
                                                                                  : 850);
        ++epoch_;
        break;
      case RtfAction::kPlain:
        SetFont(&top, -1);
        break;
      case RtfAction::kUc:
        top.uc = std::max(param, 0);
        break;
      case RtfAction::kUnicode:
        if (!has_param) break;
        if (top.dest == Dest::kText) Unicode(param);
        fallback_ = top.uc;
        break;
      case RtfAction::kBin:
        break;
    }
  }

  // True (and one byte of fallback used up) while the fallback of a \uN
  // is being skipped.
  bool SkipAsFallback() {
    if (fallback_ == 0) return false;
    --fallback_;
    return true;
  }

  void SkipBinary(int length) {
    if (length <= 0) return;
    bin_left_ = static_cast<size_t>(length);
    ContinueBinary();
  }

  // Skips what the piece holds of the \bin data still to skip.
  void ContinueBinary() {
    const size_t skipped = std::min(bin_left_, static_cast<size_t>(end_ - p_));
    p_ += skipped;
    bin_left_ -= skipped;
  }

  void Unicode(int n) {
    const long code = n < 0 ? n + 65536L : n;
    if (code >= 0xDC00 && code <= 0xDFFF && row_count_ == surrogate_row_ &&
        row_len_ == surrogate_len_) {
      return;  // the second half of a pair whose first half gave the '?'
    }
    Emit(code < 0 ? '?' : UnicodeToCp1251(static_cast<char32_t>(code)).value_or('?'));
    if (code >= 0xD800 && code <= 0xDBFF) {
      surrogate_row_ = row_count_;
      surrogate_len_ = row_len_;
    }
  }

  // A byte of the current font's code page.
  void CodePageByte(unsigned char b) {
    const CodePage& page = *CodePageNow();
    if (page.double_byte) {
      if (Offset(token_) == trail_at_) return;  // the second byte of a character
      if (page.lead_byte[b]) trail_at_ = Offset(p_);
    }
    Emit(page.to_cp1251[b]);
  }

  // Appends a Windows-1251 byte to the row; a line break ends the row, as a
  // row cannot hold one, and NUL is dropped.
  void Emit(unsigned char b) {
    if (b == 0) return;
    if (b == '\r' || b == '\n') {
      if (b == '\n' && row_count_ == cr_row_ && row_len_ == 0) {
        cr_row_ = SIZE_MAX;  // CR LF is one break
        return;
      }
      EndRow();
      cr_row_ = b == '\r' ? row_count_ : SIZE_MAX;
      return;
    }
    if (row_len_ == row_capacity_) GrowRow();
    row_[row_len_++] = static_cast<char>(b);
  }

  // The row is written in place at the end of the list's arena.
  void EndRow() {
    rows_->AddRowInPlace(row_len_);
    ++row_count_;
    row_len_ = 0;
    row_ = rows_->RoomAtEnd(0, &row_capacity_);
  }

  void GrowRow() {
    row_ = rows_->RoomAtEnd(std::max<size_t>(256, row_capacity_ * 2), &row_capacity_);
  }

  const CodePage* DocumentCodePage() const {
    if (ansi_code_page_ != nullptr) return ansi_code_page_;
    if (charset_code_page_ != nullptr) return charset_code_page_;
    return cp1251_;
  }

  const CodePage* CodePageOfFont(int number) {
    if (number < 0) number = default_font_;
    if (const Font* font = fonts_.Find(number, &work_)) {
      if (const CodePage* page = FindCodePage(font->code_page)) return page;
      if (const CodePage* page = FindCodePage(CodePageOfCharset(font->charset))) return page;
    }
    return DocumentCodePage();
  }

  void SetFont(Group* group, int number) {
    group->font = number;
    group->code_page = CodePageOfFont(number);
    group->epoch = epoch_;
  }

  // The code page of the innermost group, as the document stands now.
  const CodePage* CodePageNow() {
    Group& top = stack_.back();
    if (top.epoch != epoch_) SetFont(&top, top.font);
    return top.code_page;
  }

  // The piece being read: its bytes [begin_, end_), at base_ in the document.
  const char* begin_ = nullptr;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  uint64_t base_ = 0;
  bool more_ = false;     // bytes may follow the piece's end
  bool stalled_ = false;  // the piece ends inside a token
  bool started_ = false;  // where the document begins is known
  bool finished_ = false;
  size_t skip_depth_ = 0;  // groups open inside the skipped innermost group
  size_t bin_left_ = 0;    // bytes of \bin data still to skip
  LineList* rows_;
  std::vector<Group> stack_;
  char* row_ = nullptr;  // the row being read, at the arena's end: its first row_len_ bytes
  size_t row_capacity_ = 0;
  size_t row_len_ = 0;
  size_t row_count_ = 0;  // rows read so far
  int fallback_ = 0;      // bytes of \uN fallback still to skip
  FontTable fonts_;
  ptrdiff_t defining_ = -1;  // the font table entry being read
  uint64_t epoch_ = 0;       // document-wide changes so far
  int default_font_ = 0;
  const CodePage* ansi_code_page_ = nullptr;
  const CodePage* charset_code_page_ = nullptr;
  const char* token_ = nullptr;     // where the current slow-path token began
  size_t cr_row_ = SIZE_MAX;        // the row a CR character began, until it gets text
  uint64_t trail_at_ = UINT64_MAX;  // the offset where a double-byte trail byte is due
  size_t surrogate_row_ = SIZE_MAX;
  size_t surrogate_len_ = 0;
  const CodePage* const cp1251_;
  uint64_t work_ = 0;  // units of work done: see ReadRtfCountingWork
};

}  // namespace

size_t RtfStart(std::string_view bytes) {
  size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  start = bytes.find_first_not_of(" \t\r\n\f\v", start);
  if (start == std::string_view::npos || !bytes.substr(start).starts_with("{\\rtf")) {
    return std::string_view::npos;
  }
  return start;
}

bool IsRtf(std::string_view bytes) { return RtfStart(bytes) != std::string_view::npos; }

bool MayBecomeRtf(std::string_view head) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF", kOpening = "{\\rtf";
  if (head.size() < kMark.size() && kMark.starts_with(head)) return true;
  if (head.starts_with(kMark)) head.remove_prefix(kMark.size());
  const size_t start = head.find_first_not_of(" \t\r\n\f\v");
  return start == std::string_view::npos || kOpening.starts_with(head.substr(start));
}

uint64_t ReadRtfCountingWork(std::string_view doc, LineList* rows) {
  if (const size_t start = RtfStart(doc); start != std::string_view::npos) doc.remove_prefix(start);
  Reader reader(rows);
  // The rows' text is never longer than the document; room not written
  // costs nothing, and what is left over is given back at the end.
  if (!doc.empty()) rows->Reserve(0, doc.size());
  reader.Read(doc, true);
  return reader.work();
}

void ReadRtf(std::string_view doc, LineList* rows) { ReadRtfCountingWork(doc, rows); }

class RtfPieceReader::Impl : public Reader {
 public:
  using Reader::Reader;
};

RtfPieceReader::RtfPieceReader(LineList* rows) : impl_(std::make_unique<Impl>(rows)) {}
RtfPieceReader::~RtfPieceReader() = default;
size_t RtfPieceReader::Read(std::string_view bytes, bool last) { return impl_->Read(bytes, last); }
bool RtfPieceReader::done() const { return impl_->done(); }
void RtfPieceReader::DropCompletedRows() { impl_->DropCompletedRows(); }
uint64_t RtfPieceReader::work() const { return impl_->work(); }

}  // namespace besedka
