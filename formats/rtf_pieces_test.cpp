// The RTF reader fed a document in pieces must give ReadRtf's rows of the
// whole, byte for byte, wherever the pieces end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/rtf.h"
#include "testing/rtf_hostile_docs.h"

namespace besedka {
namespace {

using Rows = std::vector<std::string>;

Rows ReadWhole(std::string_view doc) {
  LineList rows{"stale"};
  ReadRtf(doc, &rows);
  return rows.ToVector();
}

// How a test feeds the reader: the size of each next piece of new bytes.
using PieceSizes = std::function<size_t()>;

struct PieceRead {
  Rows rows;
  uint64_t work = 0;
};

// Feeds `doc` to a piece reader as a file loop does: the bytes a Read left
// are passed again, followed by `next()` new ones, or twice as many as last
// time after a Read that consumed nothing. Each piece is a heap block of
// exactly its size, so that the address sanitizer catches a read past it.
// `drop`: the rows are taken out after every Read, as a scan of a file does.
PieceRead ReadInPieces(std::string_view doc, const PieceSizes& next, bool drop) {
  LineList list{"stale"};
  RtfPieceReader reader(&list);
  PieceRead out;
  size_t at = 0, have = 0, grow = 0;
  for (;;) {
    have = std::min(doc.size() - at, have + std::max(next(), grow));
    const bool last = at + have == doc.size();
    auto block = std::make_unique<char[]>(have);
    std::copy_n(doc.data() + at, have, block.get());
    const size_t used = reader.Read(std::string_view(block.get(), have), last);
    EXPECT_LE(used, have);
    if (drop) {
      for (std::string_view row : list) out.rows.emplace_back(row);
      reader.DropCompletedRows();
      EXPECT_TRUE(list.Empty());
    }
    if (last) {
      EXPECT_EQ(used, have) << "the last piece is consumed whole";
      EXPECT_TRUE(reader.done());
      break;
    }
    grow = used == 0 ? std::max<size_t>(have, 1) : 0;
    at += used;
    have -= used;
  }
  if (!drop) out.rows = list.ToVector();
  out.work = reader.work();
  return out;
}

PieceSizes Every(size_t n) {
  return [n] { return n; };
}

// Two pieces: the first `split` bytes, then the rest.
Rows ReadSplit(std::string_view doc, size_t split, bool drop = false) {
  bool first = true;
  return ReadInPieces(
             doc,
             [&] {
               const size_t n = first ? split : doc.size();
               first = false;
               return n;
             },
             drop)
      .rows;
}

// Each document split into two pieces at every point (at many points, for
// a large one), and a few bytes at a time.
void ExpectSameInPieces(std::string_view doc, const std::string& name) {
  const Rows whole = ReadWhole(doc);
  std::vector<size_t> splits;
  if (doc.size() <= 1500) {
    for (size_t split = 0; split <= doc.size(); ++split) splits.push_back(split);
  } else {
    std::mt19937 random(static_cast<uint32_t>(doc.size()));
    for (int i = 0; i < 300; ++i) splits.push_back(random() % (doc.size() + 1));
  }
  for (size_t split : splits) {
    ASSERT_EQ(ReadSplit(doc, split), whole) << name << ", split at " << split;
  }
  ASSERT_EQ(ReadInPieces(doc, Every(1), false).rows, whole) << name << ", bytes one by one";
  ASSERT_EQ(ReadInPieces(doc, Every(1), true).rows, whole) << name << ", rows taken out";
  ASSERT_EQ(ReadInPieces(doc, Every(3), true).rows, whole) << name << ", rows taken out";
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Whether a file's first bytes may yet begin a document decides whether a
// piece can be read before more bytes come.
TEST(RtfPieceReaderTest, AMarkAndWhiteSpaceMayYetBeginADocument) {
  const struct {
    std::string_view head;
    bool may;
  } cases[] = {
      {"", true},
      {"\xEF", true},
      {"\xEF\xBB", true},
      {"\xEF\xBB\xBF", true},
      {"\xEF\xBB\xBF \r\n\t\f\v", true},
      {"  {", true},
      {"\r\n{\\rt", true},
      {"x", false},
      {"\xEF\xBBx", false},
      {"\xEF\xBB\xBF\xEF", false},  // a mark only comes first
      {"\r\n\xEF\xBB\xBF", false},
      {" {\\x", false},
      {" {r", false},
      {std::string_view("\0", 1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(MayBecomeRtf(c.head), c.may) << c.head;
}

// Every construct the reader knows, its odd corners, and the ways a
// document may end early.
TEST(RtfPieceReaderTest, ConstructsReadTheSameAtEverySplit) {
  const std::vector<std::string> docs = {
      "",
      "{",
      "{\\rtf1}",
      "{\\rtf1 a\\par b\\par}",
      "{\\rtf1 a\\par}b\\par c",
      "{\\rtf1 a\\par\r\n}\0\0junk",
      "\xEF\xBB\xBF\r\n \t{\\rtf1 a\\par b}",
      "\xEF\xBB\xBF",
      " \r\n",
      "  {\\rt",
      "  {\\rtx a\\par b}",
      "\xEF\xBB{\\rtf1 a}",
      "x{\\rtf1 a\\par b}",
      "plain text\r\nsecond line",
      "{\\rtf1 a\\pard\\parskip b\\partial\\par\\par-1 c\\par12 d\\par}",
      "{\\rtf1 a\\\r\nb\\\nc\r\nd\re}",
      "{\\rtf1 a\\'0d\\'0ab\\'0dc\\'0a\\'0ad\\'0d}",
      "{\\rtf1 a\\u13?\\u10?b\\u13?}",
      "{\\rtf1 \\\\\\{\\}\\~\\-\\_\\|x\\tab  y}",
      "{\\rtf1 \\'41\\'4A\\'4a\\'4\\'zz\\'}",
      "{\\rtf1 a\\'00b\\u0?c}",
      "{\\rtf1 \\u1055?\\u1088?\\uc0 \\u1055\\u1088 x\\uc2 \\u1055\\'3f\\'3fx}",
      "{\\rtf1 {\\uc2 \\u1055??}\\u1088??\\uc3 \\u1055?}x\\uc3 \\u1055?{x}y}",
      "{\\rtf1 \\u-3913?\\u-1?\\u945?\\u-10179?\\u-8704?!\\u-8704?\\u-8704?}",
      "{\\rtf1 \\uc0 \\u55357\\uc1 \\u56832\\'3f!\\u99999999999?\\u-99999999999?\\u?x}",
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}"
      "{\\f6\\fcharset134 SimSun;}{\\f5\\cpg20866 KOI;}}\\f1\\'cf\\f0\\'cf\\f6\\'c4\\'e3\\'c4\\'e3A"
      "\\'c4\xc4\xe3\xc4\\'e3\\f5\\'f0{\\plain\\'cf}\\mac\\'8f\\pc\\'8e}",
      "{\\rtf1\\ansi\\ansicpg1252{\\f1\\'cf{{\\fonttbl{\\f1\\fcharset204 B;}}\\'cf}\\'cf}\\'cf"
      "{\\'e9{{\\ansicpg1251\\'e9}\\'e9}\\'e9}{\\deff1\\'cf}}",
      "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}{\\info{\\title T}}{\\*\\generator G;}a}",
      "{\\rtf1{\\*\\unknown x\\par}{\\*\\a{\\b c}\\'7d\\}}{\\pict\\pngblip 89504e47}a}",
      "{\\rtf1{\\pict\\bin4 }}}}}a{\\pict\\bin4 \\\\\\\\}b x\\bin5 \\par{y\\bin0 z\\bin-5 w}",
      "{\\rtf1 x\\bin3 {\\*}\\u1055\\bin2 ab?y\\uc2 \\u1055\\bin1 xy}",
      "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}{\\upr{ansi}{\\*\\ud{u}}}}",
      "{\\rtf1 abc\\par de",
      "{\\rtf1 a{{{{b\\par",
      "{\\rtf1 a}}}}b",
      "{\\rtf1 a\\",
      "{\\rtf1 a\\'",
      "{\\rtf1 a\\'c",
      "{\\rtf1 a\\u",
      "{\\rtf1 a\\u1055",
      "{\\rtf1 a\\u-",
      "{\\rtf1 a\\u-5",
      "{\\rtf1 a\\bin",
      "{\\rtf1 a\\bin99999999999999999999 b}",
      "{\\rtf1 a{\\pict\\bin99999 }}}b}",
      "{\\rtf1 a{\\*\\x",
      "{\\rtf1 a{\\*\\x\\",
      "{\\rtf1 a{\\*\\bin",
      "{\\rtf1 a\\uc99999999 \\u1055 b\\par c}",
      std::string("{\\rtf1 a\0b}\0", 12),
      "{\\rtf1 x" + std::string(4100, '{') + "y{z}\\bin2 }}" + std::string(4098, '}') + "w\\par}",
  };
  for (size_t i = 0; i < docs.size(); ++i)
    ExpectSameInPieces(docs[i], "document " + std::to_string(i));
}

TEST(RtfPieceReaderTest, FilesReadTheSameAtEverySplit) {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {BESEDKA_TESTDATA, BESEDKA_RTF_SEEDS}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".rtf") files.push_back(entry.path());
    }
  }
  ASSERT_GE(files.size(), 10u);
  for (const auto& file : files) ExpectSameInPieces(FileBytes(file), file.filename().string());
}

TEST(RtfPieceReaderTest, HostileDocumentsReadTheSameInPieces) {
  for (const HostileRtf& kind : HostileRtfDocs()) {
    const std::string doc = kind.make(300);
    const Rows whole = ReadWhole(doc);
    for (size_t piece : {1, 2, 5, 64, 1000}) {
      ASSERT_EQ(ReadInPieces(doc, Every(piece), piece % 2 == 0).rows, whole)
          << kind.name << ", pieces of " << piece;
    }
  }
}

// Random documents of every construct, cut short now and then.
class RandomRtf {
 public:
  explicit RandomRtf(uint32_t seed) : random_(seed) {}

  std::string Document() {
    std::string doc;
    switch (Below(8)) {
      case 0:
        doc = "\xEF\xBB\xBF\r\n";
        break;
      case 1:
        doc = "  \t";
        break;
      case 2:
        doc = "x";  // no RTF: read from its first byte all the same
        break;
      default:
        break;
    }
    doc += Pick(
        {"{\\rtf1\\ansi\\ansicpg1251", "{\\rtf1\\ansi\\ansicpg1252", "{\\rtf1\\mac", "{\\rtf1"});
    if (Below(2) == 0) {
      doc +=
          "{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}{\\f2\\fcharset134 C;}"
          "{\\f3\\cpg20866 D;}}";
    }
    const size_t tokens = Below(60);
    for (size_t i = 0; i < tokens; ++i) doc += Token();
    doc += std::string(Below(3), '}');
    if (Below(4) == 0) doc.resize(Below(doc.size() + 1));  // truncated
    return doc;
  }

 private:
  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
  std::string Pick(std::initializer_list<const char*> choices) {
    return *(choices.begin() + Below(choices.size()));
  }
  std::string Number() {
    return Pick({"", "0", "1", "2", "-1", "1055", "-8704", "-10179", "55357", "56832", "204",
                 "99999999999"});
  }
  std::string Hex() {
    static const char digits[] = "0123456789abcdefABCDEFxz";
    std::string out;
    for (size_t n = Below(3); n < 2; ++n) out += digits[Below(sizeof digits - 1)];
    return out;
  }

  std::string Token() {
    switch (Below(16)) {
      case 0:
        return Pick({"a", "b c", " ", "\xcf\xf0\xe8", "\xc4\xe3", "\r\n", "\r", "\n", "\t"});
      case 1:
        return "\\'" + Hex();
      case 2:
        return Pick({"\\par", "\\par ", "\\line", "\\tab", "\\pard", "\\parskip", "\\page"});
      case 3:
        return "\\u" + Number() + Pick({"?", "??", " ", "\\'3f", "", "x"});
      case 4:
        return "\\uc" + Number() + Pick({" ", ""});
      case 5:
        return "{";
      case 6:
        return "}";
      case 7:
        return Pick({"{\\*", "{\\*\\x ", "{\\pict ", "{\\fonttbl{\\f9\\fcharset204 E;}"});
      case 8: {
        const size_t n = Below(6);
        std::string data;
        for (size_t i = 0; i < n; ++i) data += "{}\\ab'\r\n"[Below(8)];
        return "\\bin" + std::to_string(n) + Pick({" ", ""}) + data;
      }
      case 9:
        return Pick({"\\\\", "\\{", "\\}", "\\~", "\\-", "\\_", "\\|", "\\*", "\\\r\n", "\\\n"});
      case 10:
        return "\\f" + Pick({"0", "1", "2", "3", "9", ""}) + Pick({" ", ""});
      case 11:
        return Pick({"\\plain", "\\deff1", "\\deff2", "\\ansicpg1252", "\\ansicpg1251", "\\mac",
                     "\\pc", "\\pca"});
      case 12:
        return "\\" + std::string(1 + Below(20), 'w') + Number() + Pick({" ", "", "-", "-x"});
      case 13:
        return std::string(1 + Below(4), '\\');
      case 14:
        return std::string(1, static_cast<char>(Below(256)));
      default:
        return "\\'" + Pick({"cf", "f0", "c4", "e3", "0d", "0a", "00", "3f"});
    }
  }

  std::mt19937 random_;
};

TEST(RtfPieceReaderTest, RandomDocumentsReadTheSameAtEverySplit) {
  RandomRtf random(20261217);
  for (int round = 0; round < 400; ++round) {
    const std::string doc = random.Document();
    ExpectSameInPieces(doc, "round " + std::to_string(round) + ": " + doc);
  }
}

TEST(RtfPieceReaderTest, LargeRandomDocumentsReadTheSameInRandomPieces) {
  RandomRtf random(17122026);
  std::mt19937 sizes(5);
  for (int round = 0; round < 20; ++round) {
    std::string doc = random.Document();
    // Many documents in one, as one long document whose groups stay open.
    for (int i = 0; i < 200; ++i) {
      const std::string more = random.Document();
      doc += more.substr(std::min(more.find('{') + 1, more.size()));
    }
    const Rows whole = ReadWhole(doc);
    for (size_t most : {8, 100, 5000}) {
      const PieceSizes next = [&] { return std::uniform_int_distribution<size_t>(0, most)(sizes); };
      ASSERT_EQ(ReadInPieces(doc, next, false).rows, whole) << round << ", pieces to " << most;
      ASSERT_EQ(ReadInPieces(doc, next, true).rows, whole) << round << ", pieces to " << most;
    }
  }
}

// A row longer than many pieces, taken out between them, comes out whole.
TEST(RtfPieceReaderTest, RowsTakenOutBetweenPiecesComeOutWhole) {
  Rows rows = {"first", std::string(100000, '\xcf'), "", "x", std::string(3000, 'y'), "last"};
  std::string doc;
  WriteRtf(LineList(rows), &doc);
  for (size_t piece : {1, 7, 4096, 100000}) {
    EXPECT_EQ(ReadInPieces(doc, Every(piece), true).rows, rows) << "pieces of " << piece;
  }
}

// Reading in pieces does work in proportion to the document, even where a
// token is longer than many pieces and is looked at again with each one.
TEST(RtfPieceReaderTest, WorkInPiecesGrowsInProportionToTheDocument) {
  LineList rows;
  for (const HostileRtf& kind : HostileRtfDocs()) {
    for (size_t piece : {16, 256}) {
      const std::string small = kind.make(1000), large = kind.make(2000);
      const auto per_byte = [&](const std::string& doc) {
        return static_cast<double>(ReadInPieces(doc, Every(piece), true).work) /
               static_cast<double>(doc.size());
      };
      const double small_per_byte = per_byte(small), large_per_byte = per_byte(large);
      EXPECT_LE(small_per_byte, 4) << kind.name << ", pieces of " << piece;
      EXPECT_LE(large_per_byte, 4) << kind.name << ", pieces of " << piece;
      EXPECT_LE(large_per_byte, 1.25 * small_per_byte) << kind.name << ", pieces of " << piece;
    }
  }
  // Long white space before the document, whose kind is known only at its end.
  for (size_t n : {1000, 100000}) {
    const std::string doc = std::string(n, ' ') + "{\\rtf1 a}";
    const PieceRead read = ReadInPieces(doc, Every(16), false);
    EXPECT_EQ(read.rows, Rows{"a"});
    EXPECT_LE(read.work, 4 * doc.size());
  }
}

}  // namespace
}  // namespace besedka
