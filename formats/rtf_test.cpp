#include "formats/rtf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "platform/cp1251.h"
#include "testing/rtf_hostile_docs.h"
#include "testing/text.h"

namespace besedka {
namespace {

using Rows = std::vector<std::string>;

// Windows-1251 rows from UTF-8 source text.
using ::besedka::W;
Rows W(std::initializer_list<std::string_view> utf8_rows) {
  Rows rows;
  for (std::string_view row : utf8_rows) rows.push_back(W(row));
  return rows;
}

Rows Read(std::string_view doc) {
  LineList rows{"stale"};
  ReadRtf(doc, &rows);
  return rows.ToVector();
}

// The document in a heap block of exactly its size, so that the address
// sanitizer catches any read past its end.
Rows ReadExact(std::string_view doc) {
  auto block = std::make_unique<char[]>(doc.size());
  std::copy(doc.begin(), doc.end(), block.get());
  return Read(std::string_view(block.get(), doc.size()));
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(BESEDKA_TESTDATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Rows RoundTrip(const Rows& rows) {
  std::string doc;
  WriteRtf(LineList(rows), &doc);
  return ReadExact(doc);
}

struct Case {
  std::string_view doc;
  Rows rows;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(ReadExact(c.doc), c.rows) << c.doc;
}

TEST(RtfReaderTest, ReadsWhatRealProgramsWrite) {
  const struct {
    std::string file;
    Rows rows;
  } cases[] = {
      {"richedit.rtf", W({"ПРИВЕТ.^Привет!;Как дела?;", "", "Hello, мир! ?t? Ж\tжир",
                          "Скобки { } \\ «кавычки»\u00A0№\u00A05", "Последний абзац без par",
                          "Last строка без \\par"})},
      {"word.rtf",
       W({"ПРИВЕТ.^Привет!;", "Что такое “RTF”? – формат\t№ 5, ????, ??, ЯЖ", "Ссылка: пример.",
          "Пункт списка", "Картинка и данные конец", "Новая страница", ""})},
      {"libreoffice_7_4.rtf",
       W({"ПРИВЕТ.^Привет!;Как дела?;", "Жирный: да, курсив, ссылка: пример.",
          "Кавычки «ёлки» и “quotes” — тире – минус; № 5; €; греческая ?; эмодзи ?; иероглиф ?.",
          "Первый пункт", "Второй пункт", "ячейка 1", "ячейка 2",
          "Последняя строка {фигурные} \\обратная\\"})},
      {"pandoc_2_17.rtf",
       W({"ПРИВЕТ.^Привет!;Как дела?;", "Текст с жирным, курсивом, кодом и ссылкой.",
          "•\tпервый пункт", "•\tвторой пункт",
          "Скобки {фигурные} и \\обратная черта\\; кавычки «ёлки» — тире; эмодзи ?; греческая ?.",
          "Цитата"})},
  };
  for (const auto& c : cases) {
    const std::string doc = Fixture(c.file);
    ASSERT_TRUE(IsRtf(doc)) << c.file;
    EXPECT_EQ(ReadExact(doc), c.rows) << c.file;
  }
}

// Editors put a byte-order mark or blank lines before a document; anything
// else before "{\rtf" makes the bytes plain text.
TEST(RtfReaderTest, DocumentMayFollowAByteOrderMarkAndWhiteSpace) {
  const struct {
    std::string_view bytes;
    size_t start;  // npos: no RTF document
  } cases[] = {
      {"{\\rtf1 a}", 0},
      {"\xEF\xBB\xBF{\\rtf1 a}", 3},
      {"\r\n\r\n{\\rtf1 a}", 4},
      {" \t\n\f\v\r{\\rtf1 a}", 6},
      {"\xEF\xBB\xBF\r\n  {\\rtf1 a}", 7},
      {"", std::string_view::npos},
      {"\xEF\xBB\xBF", std::string_view::npos},
      {" \r\n", std::string_view::npos},
      {"x{\\rtf1 a}", std::string_view::npos},
      {"\r\n\xEF\xBB\xBF{\\rtf1 a}", std::string_view::npos},  // a mark only comes first
      {"\xEF\xBB{\\rtf1 a}", std::string_view::npos},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{\\rtf1 a}", std::string_view::npos},
      {" {\\rt", std::string_view::npos},
      {std::string_view("\0{\\rtf1 a}", 10), std::string_view::npos},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RtfStart(c.bytes), c.start) << c.bytes;
    EXPECT_EQ(IsRtf(c.bytes), c.start != std::string_view::npos) << c.bytes;
    if (c.start != std::string_view::npos) {
      EXPECT_EQ(ReadExact(c.bytes), (Rows{"a"})) << c.bytes;
    }
  }
  // A document after a prefix reads as it does alone, up to its very end.
  std::string doc;
  WriteRtf(LineList(W({"ПРИВЕТ.^Привет!;", "", "last"})), &doc);
  EXPECT_EQ(ReadExact("\xEF\xBB\xBF\r\n\r\n" + doc), ReadExact(doc));
  EXPECT_EQ(ReadExact("\n\n{\\rtf1 a\\par}b\\par c"), (Rows{"a"}));
}

TEST(RtfReaderTest, RowEnds) {
  ExpectCases({
      {"{\\rtf1}", {}},
      {"{\\rtf1 a}", {"a"}},
      {"{\\rtf1 a\\par}", {"a"}},
      {"{\\rtf1 a\\par\r\n}", {"a"}},
      {"{\\rtf1 a\\par b}", {"a", "b"}},
      {"{\\rtf1 \\par\\par}", {"", ""}},
      {"{\\rtf1 a\\line b\\page c\\sect d\\par}", {"a", "b", "c", "d"}},
      {"{\\rtf1 a\\\r\nb\\\nc}", {"a", "b", "c"}},  // backslash + line break is \par
      {"{\\rtf1 a\r\nb\rc\nd}", {"abcd"}},          // raw line breaks are not text
      {"{\\rtf1 \\intbl a\\cell b\\cell\\row}", {"a", "b"}},
      {"{\\rtf1 a\\'0d\\'0ab\\'0dc\\'0a\\'0ad}", {"a", "b", "c", "", "d"}},
      {"{\\rtf1 a\\u13?\\u10?b}", {"a", "b"}},
      {"{\\rtf1 a\\pard\\parskip b\\partial\\par}", {"ab"}},  // words that start like par
      {"{\\rtf1 a\\par}b\\par c", {"a"}},                     // nothing after the end counts
  });
}

TEST(RtfReaderTest, CharactersOfTheirOwn) {
  ExpectCases({
      {"{\\rtf1 \\\\\\{\\}}", {"\\{}"}},
      {"{\\rtf1 a\\tab b\\~c\\-d\\_e}",
       {"a\tb\xA0"
        "c\xAD"
        "d-e"}},
      {"{\\rtf1 \\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet}",
       {"\x97\x96\x91\x92\x93\x94\x95"}},
      {"{\\rtf1 \\emspace\\enspace\\qmspace|}", {"   |"}},
      {"{\\rtf1 x\\tab  y}", {"x\t y"}},  // one space ends a control word, the next is text
      {"{\\rtf1 \\'41\\'4A\\'4a}", {"AJJ"}},
      {"{\\rtf1 a\\'00b\\u0?c}", {"abc"}},  // NUL is no character of a row
      {"{\\rtf1 \\'4\\'zz\\'}", {"zz"}},    // broken escapes give nothing
      {"{\\rtf1 a\\unknownword123 b\\| c}", {"ab c"}},
  });
}

TEST(RtfReaderTest, UnicodeAndFallbacks) {
  ExpectCases({
      {"{\\rtf1 \\u1055?\\u1088?}", W({"Пр"})},
      {"{\\rtf1 \\u1055\\'3f\\u1088\\'cf}", W({"Пр"})},  // fallback as an escape
      {"{\\rtf1 \\uc0 \\u1055\\u1088 x}", W({"Прx"})},   // no fallback
      {"{\\rtf1 \\uc2 \\u1055\\'3f\\'3fx}", W({"Пx"})},
      {"{\\rtf1 {\\uc2 \\u1055??}\\u1088??}", W({"Пр?"})},  // \uc is scoped to its group
      {"{\\rtf1 \\u1055\\tab x}", W({"Пx"})},               // a control word is one fallback
      {"{\\rtf1 \\uc3 \\u1055?}x}", W({"П"})},              // a brace ends the fallback
      {"{\\rtf1 \\uc3 \\u1055?{x}y}", W({"Пxy"})},
      {"{\\rtf1 \\u-3913?\\u-1?}", {"??"}},  // N + 65536: private use
      {"{\\rtf1 \\u8212?\\u8470?\\u160?}", {"\x97\xB9\xA0"}},
      {"{\\rtf1 \\u945?}", {"?"}},                // not in Windows-1251
      {"{\\rtf1 \\u-10179?\\u-8704?!}", {"?!"}},  // one character in two halves
      {"{\\rtf1 \\uc0 \\u55357\\uc1 \\u56832\\'3f!}", {"?!"}},
      {"{\\rtf1 \\u-8704?\\u-8704?}", {"??"}},  // lone second halves
      {"{\\rtf1 \\u99999999999?\\u-99999999999?}", {"??"}},
      {"{\\rtf1 \\u?x}", {"?x"}},  // \u without a number is no character
  });
}

TEST(RtfReaderTest, CodePageOfTheFontThenTheDocument) {
  const std::string cyrillic_fonts =
      "{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial Cyr;}"
      "{\\f2\\fcharset238 Arial CE;}{\\f3\\fcharset1 Default;}{\\f4\\fcharset89 Mac;}"
      "{\\f5\\cpg20866 KOI;}{\\f6\\fcharset134 SimSun;}{\\f7 NoCharset;}}";
  const std::string ansi1252 = "{\\rtf1\\ansi\\ansicpg1252\\deff0" + cyrillic_fonts;
  const std::string ansi1251 = "{\\rtf1\\ansi\\ansicpg1251\\deff1" + cyrillic_fonts;
  const std::string plain = "{\\rtf1\\ansi" + cyrillic_fonts;
  const std::vector<std::string> docs = {
      ansi1252 + "\\f1\\'cf\\'f0\\f0\\'cf\\'e9}",
      ansi1252 + "\\'cf{\\f1\\'cf}\\'cf\\f1\\plain\\'cf}",
      ansi1252 + "\\f2\\'8a\\'96\\f3\\'cf\\f7\\'cf}",
      ansi1251 + "\\'cf\\f3\\'cf\\f7\\'cf\\f9\\'cf}",
      plain + "\\f3\\'cf\\f9\\'cf}",
      ansi1251 + "\\f4\\'8f\\f5\\'f0\\'d0}",
      ansi1251 + "\\f6\\'c4\\'e3\\'c4\\'e3A\\'c4}",  // two Chinese characters, A, a lone lead
      "{\\rtf1\\ansi\\ansicpg65001\\'cf}",           // a code page we do not know
      "{\\rtf1\\mac\\'8f\\'a5}",
      "{\\rtf1\\pc\\'8e}",
      "{\\rtf1\\ansi\\ansicpg1252\\'cf\\'96\\'80}",
      "{\\rtf1\\ansi\\ansicpg1252 \\'e9\xe9}",  // raw high bytes are in the code page too
  };
  const Rows expected[] = {
      W({"Пр??"}), W({"?П??"}), W({"?–??"}), W({"ПППП"}), W({"ПП"}),  W({"ППп"}),
      W({"??A?"}), W({"П"}),    W({"?•"}),   W({"?"}),    W({"?–€"}), W({"??"}),
  };
  for (size_t i = 0; i < docs.size(); ++i) EXPECT_EQ(ReadExact(docs[i]), expected[i]) << docs[i];
}

// \deff, \ansicpg and a font table act on every group still open, however
// deep; a group that closes gives back its parent's font.
TEST(RtfReaderTest, ADocumentWideChangeReachesTheGroupsStillOpen) {
  const std::string fonts = "{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}";
  const std::vector<std::string> docs = {
      "{\\rtf1\\ansi\\ansicpg1252" + fonts + "\\deff0 \\'cf{\\'cf{\\deff1\\'cf}\\'cf}\\'cf}",
      "{\\rtf1\\ansi\\ansicpg1252{\\f1\\'cf{{\\fonttbl{\\f1\\fcharset204 B;}}\\'cf}\\'cf}\\'cf}",
      "{\\rtf1\\ansi{\\'e9{{\\ansicpg1252\\'e9}\\'e9}\\'e9}\\'e9}",
      "{\\rtf1{\\fonttbl{\\f1\\fcharset0 A;}}{\\fonttbl{\\f1\\fcharset204 B;}}\\f1\\'cf}",
      "{\\rtf1\\ansi\\ansicpg1252" + fonts + "\\f1\\'cf{\\f0\\'cf{\\plain\\'cf}\\'cf}\\'cf}",
      "{\\rtf1\\ansi\\ansicpg1252" + fonts + "{\\f1{\\mac\\'cf}\\plain\\'cf}\\'cf}",
      "{\\rtf1{\\'8f{\\mac\\'8f}\\'8f}\\'8f}",
  };
  const Rows expected[] = {
      W({"??ППП"}), W({"?ПП?"}), W({"й????"}), W({"П"}), W({"П???П"}), W({"П??"}), W({"Џ???"}),
  };
  for (size_t i = 0; i < docs.size(); ++i) EXPECT_EQ(ReadExact(docs[i]), expected[i]) << docs[i];
}

TEST(RtfReaderTest, SkipsWhatIsNotText) {
  ExpectCases({
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}{\\stylesheet{\\s0 Normal;}}a}", {"a"}},
      {"{\\rtf1{\\info{\\title T}{\\author A}}{\\*\\generator G;}a}", {"a"}},
      {"{\\rtf1{\\*\\unknown x\\par}{\\*\\a{\\b c}}a}", {"a"}},
      {"{\\rtf1{\\pict\\pngblip 89504e47}a}", {"a"}},
      {"{\\rtf1{\\pict\\bin4 }}}}}a}", {"a"}},      // braces inside \bin data
      {"{\\rtf1{\\pict\\bin4 \\\\\\\\}a}", {"a"}},  // and backslashes
      {"{\\rtf1 x\\bin5 \\par{y}", {"xy"}},         // \bin data in text is skipped
      {"{\\rtf1 x\\bin0 y}", {"xy"}},
      {"{\\rtf1 x\\bin-5 y}", {"xy"}},
      {"{\\rtf1{\\header h\\par}{\\footer f\\par}{\\footnote n\\par}a\\par}", {"a"}},
      {"{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}", {"link"}},
      {"{\\rtf1{\\pntext 1.\\tab}{\\listtext 2.\\tab}a}", {"a"}},
      {"{\\rtf1{\\*\\shppict{\\pict 00}}{\\nonshppict{\\pict 00}}{\\object{\\*\\objdata 00}}a}",
       {"a"}},
      {"{\\rtf1{\\upr{ansi}{\\*\\ud{unicode}}}}", {"ansi"}},
  });
}

TEST(RtfReaderTest, DamagedDocumentsGiveTheRowsTheyHold) {
  ExpectCases({
      {"{", {}},
      {"{\\rtf1 abc\\par de", {"abc", "de"}},  // truncated: the last row is kept
      {"{\\rtf1 a{{{{b\\par", {"ab"}},
      {"{\\rtf1 a}}}}b", {"a"}},
      {"{\\rtf1 a\\", {"a"}},
      {"{\\rtf1 a\\'", {"a"}},
      {"{\\rtf1 a\\'c", {"a"}},
      {"{\\rtf1 a\\u", {"a"}},
      {"{\\rtf1 a\\u1055", W({"aП"})},
      {"{\\rtf1 a\\u-", {"a-"}},
      {"{\\rtf1 a\\bin", {"a"}},
      {"{\\rtf1 a\\bin99999999999999999999 b}", {"a"}},  // absurd length: skip to the end
      {"{\\rtf1 a\\bin2147483647 b}", {"a"}},
      {"{\\rtf1 a{\\pict\\bin99999 }}}b}", {"a"}},
      {"{\\rtf1 a{\\*\\x", {"a"}},
      {"{\\rtf1 a\\uc99999999 \\u1055 b\\par c}", W({"aП"})},
      {std::string_view("{\\rtf1 a\0b}\0", 12), {"ab"}},
  });
}

TEST(RtfReaderTest, DeepNestingNeitherCrashesNorLosesShallowText) {
  std::string doc = "{\\rtf1 a";
  doc += std::string(20, '{') + "b" + std::string(20, '}');
  doc += std::string(200000, '{') + "\\par deep" + std::string(200000, '}');
  doc += "c\\par}";
  const Rows rows = ReadExact(doc);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().substr(0, 2), "ab");
  EXPECT_EQ(rows.back().back(), 'c');
  // Unclosed to the end: text deeper than any real document is dropped.
  EXPECT_EQ(ReadExact("{\\rtf1 x" + std::string(100000, '{') + "y"), (Rows{"x"}));
}

// Whatever a document holds, reading it takes work in proportion to its
// size: a few steps a byte at most, and twice the document takes about twice
// the work. Counted rather than timed; bench/rtf_bench.cpp times the same
// documents.
TEST(RtfReaderTest, WorkGrowsInProportionToTheDocument) {
  LineList rows;
  for (const HostileRtf& kind : HostileRtfDocs()) {
    const std::string small = kind.make(1000), large = kind.make(2000);
    const double small_work = static_cast<double>(ReadRtfCountingWork(small, &rows));
    const double large_work = static_cast<double>(ReadRtfCountingWork(large, &rows));
    const double small_per_byte = small_work / static_cast<double>(small.size());
    const double large_per_byte = large_work / static_cast<double>(large.size());
    EXPECT_LE(small_per_byte, 2) << kind.name;
    EXPECT_LE(large_per_byte, 2) << kind.name;
    EXPECT_LE(large_per_byte, 1.25 * small_per_byte) << kind.name;
  }
}

// Words are read several escapes at a time: each token that ends a word or
// needs a closer look, after every count of letters before it and with every
// count after it up to the document's end.
TEST(RtfReaderTest, TokensAfterAndBeforeAnyNumberOfEscapes) {
  struct Piece {
    std::string_view rtf;
    std::string_view text;  // '\n' where a row ends
  };
  const Piece pieces[] = {
      {"\\'e1", "\xE1"},    {" ", " "},
      {", ", ", "},         {"\\par ", "\n"},
      {"\\par\r\n", "\n"},  {"\\par\r\n\r\n", "\n"},
      {"\\pard ", ""},      {"\\\\", "\\"},
      {"\r\n", ""},         {"\\'0d", "\n"},
      {"\\'00", ""},        {"\\'zz", "zz"},
      {"\\'e", ""},         {"\\'E1\\'Fa", "\xE1\xFA"},
      {"\\u1078?", "\xE6"}, {"{\\*\\x \\'e1}", ""},
      {"{\\'e1}", "\xE1"},  {"\\tab ", "\t"},
  };
  const std::string letter = "\\'e0";
  for (const Piece& piece : pieces) {
    for (int before = 0; before <= 17; ++before) {
      for (int after = 0; after <= 9; ++after) {
        std::string doc = "{\\rtf1\\ansi\\ansicpg1251 ";
        for (int i = 0; i < 20; ++i) doc += letter;
        doc += "\\par\r\n";
        std::string text(20, '\xE0');
        text += '\n';
        for (int i = 0; i < before; ++i) doc += letter;
        doc += piece.rtf;
        for (int i = 0; i < after; ++i) doc += letter;
        doc += "}";
        text += std::string(static_cast<size_t>(before), '\xE0');
        text += piece.text;
        text += std::string(static_cast<size_t>(after), '\xE0');
        Rows rows;
        std::istringstream lines(text);
        for (std::string row; std::getline(lines, row);) rows.push_back(row);
        ASSERT_EQ(ReadExact(doc), rows) << doc;
      }
    }
  }
}

// Long runs of text are read a block of bytes at a time; a token must read
// the same wherever it falls in a block, even where the bytes before it look
// like part of an escape.
TEST(RtfReaderTest, TokensAnywhereInALongRunOfText) {
  struct Piece {
    std::string_view rtf;
    std::string_view text;  // '\n' where a row ends
  };
  const Piece pieces[] = {
      {"\\'e1", "\xE1"},
      {"\\\\'e1", "\\'e1"},  // a backslash, then plain text that looks like
                             // an escape
      {"'e1", "'e1"},
      {"\\'E1\\'fA", "\xE1\xFA"},
      {"\\'0a", "\n"},
      {"\\'09", "\t"},
      {"\\'00", ""},
      {"\\'1f", "\x1F"},
      {"\\'g1", "g1"},
      {"\\'e\\'e1", "\xE1"},
      {"\\'\\'e1", "\xE1"},
      {"\\{\\}", "{}"},
      {"{\\'e1}", "\xE1"},
      {"\t", "\t"},
      {"\x01\x7F", "\x01\x7F"},
      {"[|]~", "[|]~"},
      {"\xE1", "\xE1"},
      {"\\par ", "\n"},
      {"\\pard ", ""},
      {"\\u1078?", "\xE6"},
  };
  const std::string letter = "\\'e0";
  for (const Piece& piece : pieces) {
    for (int plain = 0; plain <= 3; ++plain) {
      for (int escapes = 0; escapes <= 9; ++escapes) {
        std::string doc = "{\\rtf1\\ansi\\ansicpg1251 ";
        std::string text;
        for (int i = 0; i < escapes; ++i) doc += letter;
        doc += std::string(static_cast<size_t>(plain), 'a');
        doc += piece.rtf;
        for (int i = 0; i < 24; ++i) doc += letter;
        doc += "}";
        text += std::string(static_cast<size_t>(escapes), '\xE0');
        text += std::string(static_cast<size_t>(plain), 'a');
        text += piece.text;
        text += std::string(24, '\xE0');
        Rows rows;
        std::istringstream lines(text);
        for (std::string row; std::getline(lines, row);) rows.push_back(row);
        ASSERT_EQ(ReadExact(doc), rows) << doc;
      }
    }
  }
}

TEST(RtfReaderTest, EveryPrefixOfADocumentReadsAsAPrefixOfItsRows) {
  const Rows rows = W({"ПРИВЕТ.^Привет!;Как дела?;", "", "\\ { } ^ ;", "ёЁ№ “—” end", "последняя"});
  std::string doc;
  WriteRtf(LineList(rows), &doc);
  for (size_t n = 0; n <= doc.size(); ++n) {
    const Rows got = ReadExact(std::string_view(doc).substr(0, n));
    ASSERT_LE(got.size(), rows.size()) << n;
    for (size_t i = 0; i + 1 < got.size(); ++i) ASSERT_EQ(got[i], rows[i]) << n;
    if (!got.empty()) {
      ASSERT_TRUE(rows[got.size() - 1].starts_with(got.back())) << n;
    }
  }
  for (const char* file : {"richedit.rtf", "word.rtf", "libreoffice_7_4.rtf"}) {
    const std::string fixture = Fixture(file);
    for (size_t n = 0; n <= fixture.size(); ++n) ReadExact(std::string_view(fixture).substr(0, n));
  }
}

TEST(RtfRoundTripTest, KeepsEveryRow) {
  std::string all_bytes;
  for (int b = 1; b < 256; ++b) {
    if (b != '\r' && b != '\n') all_bytes.push_back(static_cast<char>(b));
  }
  const std::vector<Rows> cases = {
      {},
      {""},
      {"", ""},
      {"", "a", ""},
      W({"ПРИВЕТ.^Привет!;Как дела?;"}),
      {"\\ { } ^ ;", " leading space", "trailing space ", "123", "\\par", "{\\rtf1 x}"},
      {all_bytes, all_bytes + all_bytes},
  };
  for (const Rows& rows : cases) EXPECT_EQ(RoundTrip(rows), rows);
}

TEST(RtfRoundTripTest, KeepsRandomRows) {
  std::mt19937 random(20240301);
  LineList back;  // one list loaded again and again, as the program's buffers are
  for (int round = 0; round < 50; ++round) {
    Rows rows(random() % 20);
    for (std::string& row : rows) {
      row.resize(random() % 300);
      for (char& c : row) {
        do c = static_cast<char>(random());
        while (c == 0 || c == '\r' || c == '\n');
      }
    }
    std::string doc;
    WriteRtf(LineList(rows), &doc);
    ReadRtf(doc, &back);
    ASSERT_EQ(back, rows) << round;
  }
}

TEST(RtfRoundTripTest, RowOf50MegabytesComesBackWhole) {
  std::string row(50 << 20, 'x');
  for (size_t i = 0; i < row.size(); i += 7) row[i] = '\xcf';  // П
  for (size_t i = 3; i < row.size(); i += 1001) row[i] = '{';
  const Rows rows = {"first", row, "last"};
  EXPECT_TRUE(RoundTrip(rows) == rows);
}

TEST(RtfWriterTest, WritesWindows1251Document) {
  std::string doc;
  WriteRtf({"\xcf"}, &doc);
  EXPECT_TRUE(IsRtf(doc));
  EXPECT_NE(doc.find("\\ansicpg1251"), std::string::npos);
  EXPECT_NE(doc.find("\\fcharset204"), std::string::npos);
  EXPECT_NE(doc.find("\\'cf\\par"), std::string::npos);
}

TEST(RtfWriterTest, PartsJoinedAreTheWholeDocument) {
  const std::vector<std::vector<std::string>> lists = {
      {},
      {""},
      {"one"},
      {"\xcf\xf0\xe8\xe2\xe5\xf2.^", "", "{\\}", std::string(3000, '\xe0'), "last"},
  };
  for (const auto& vector_rows : lists) {
    const LineList rows(vector_rows);
    std::string whole;
    WriteRtf(rows, &whole);
    for (size_t part_bytes : {size_t{1}, size_t{7}, size_t{100}, SIZE_MAX}) {
      RtfEncoder encoder(rows);
      std::string joined, part;
      int parts = 0;
      while (encoder.Next(part_bytes, &part)) {
        joined += part;
        ++parts;
      }
      EXPECT_EQ(joined, whole) << rows.Count() << " rows, parts of " << part_bytes;
      EXPECT_TRUE(part.empty());
      EXPECT_FALSE(encoder.Next(part_bytes, &part));  // and stays complete
      EXPECT_TRUE(encoder.exact());
      if (part_bytes == 1) {
        // The header, then a row a part.
        EXPECT_EQ(parts, rows.Empty() ? 1 : static_cast<int>(rows.Count()) + 1);
      }
    }
  }
  // A row that cannot come back as it is.
  for (const std::string& row :
       {std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3)}) {
    const LineList rows = {"fine", row};
    RtfEncoder encoder(rows);
    std::string part;
    while (encoder.Next(SIZE_MAX, &part)) {
    }
    EXPECT_FALSE(encoder.exact());
  }
}

}  // namespace
}  // namespace besedka
