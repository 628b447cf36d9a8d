/*
 * Checks that reading an RTF file piece by piece gives the rows that ReadRtf gives for the same
 * bytes held in memory. The tests write a file into a temporary folder, read it back with
 * ReadRtfFile or ForEachRtfRowOfFile at piece sizes that put the boundaries in awkward places, and
 * compare. They also check what is left in the buffer and the row list when a file is no RTF
 * document, and how much is held at a time. The last test goes through RealDisk with files larger
 * than the default piece.
 */
#include "formats/rtf_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "formats/line_list_file.h"
#include "formats/rtf.h"
#include "platform/file_error.h"
#include "store/real_disk.h"
#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

using Rows = std::vector<std::string>;

// The reference the piecewise reads are compared with: one call over the whole document, with no
// boundaries in it.
Rows ReadWhole(std::string_view doc) {
  LineList rows;
  ReadRtf(doc, &rows);
  return rows.ToVector();
}

// A knowledge base of about `bytes` of RTF, Cyrillic mostly, with an empty
// row now and then.
std::string KnowledgeBase(size_t bytes, uint32_t seed = 7) {
  // A fixed seed gives the same document on each run, so a failure can be repeated.
  std::mt19937 random(seed);
  LineList rows;
  size_t size = 0;
  while (size < bytes) {
    std::string row(random() % 120, ' ');
    for (char& c : row)
      c = static_cast<char>(random() % 3 == 0 ? 'a' + random() % 26 : 0xC0 + random() % 64);
    // Estimates the row's size in RTF. A third of the characters are Latin at one byte and two
    // thirds are Cyrillic, four bytes each when written as \'hh, which averages 3. The 6 allows
    // for the row's end and also lets an empty row bring the loop nearer its finish.
    size += 3 * row.size() + 6;
    rows.AddRow(row);
  }
  std::string doc;
  WriteRtf(rows, &doc);
  return doc;
}

class RtfFileTest : public ::testing::Test {
 protected:
  // Each call writes to the same name, so a file must be read before the next call replaces it.
  std::string Path(const std::string& bytes) {
    folder_.Write("Base/F.Dat", bytes);
    return folder_.PathOf("Base/F.Dat");
  }

  TempDataFolder folder_;
};

TEST_F(RtfFileTest, ReadsTheRowsOfAnRtfFileWhereverItsPiecesEnd) {
  const std::string base = KnowledgeBase(200000);
  const std::string word(100000, 'w');
  // The sizes around base.size() differ in how the end is noticed: one byte more leaves the buffer
  // short of full, which marks the end at once, while an exact fit fills it and leaves the end to
  // the closing brace. In the last case the buffer doubles from 1 to 8 bytes before all five of
  // "{\rtf" are seen.
  const struct {
    std::string name;
    std::string bytes;
    size_t piece;
  } cases[] = {
      {"a knowledge base", base, 1 << 20},
      {"a knowledge base", base, 4096},
      {"a knowledge base", base, 7},
      {"a knowledge base", base, base.size()},
      {"a knowledge base", base, base.size() / 2},
      {"a knowledge base", base, base.size() + 1},
      {"a mark and blank lines first", "\xEF\xBB\xBF\r\n\r\n" + base, 4096},
      {"white space longer than a piece first", std::string(10000, ' ') + base, 1000},
      {"a control word longer than a piece", "{\\rtf1 a\\" + word + "1 b\\par c}", 1000},
      {"a truncated document", base.substr(0, base.size() / 2), 4096},
      {"junk after the end", "{\\rtf1 a\\par b}" + std::string(100000, '\0'), 1000},
      {"nothing but the start", "{\\rtf", 1},
  };
  for (const auto& c : cases) {
    const std::string what = c.name + ", pieces of " + std::to_string(c.piece);
    std::string buffer;
    // The old row must be gone afterwards, as a document's rows replace what the list held.
    LineList rows{"stale"};
    struct stat opened;
    const std::string path = Path(c.bytes);
    ASSERT_EQ(ReadRtfFile(path, &buffer, &rows, &opened, {}, c.piece), RtfFileRead::kRows) << what;
    EXPECT_EQ(rows.ToVector(), ReadWhole(c.bytes)) << what;
    // The status is that of the whole file, even where reading stopped at the closing brace before
    // the junk.
    EXPECT_EQ(static_cast<size_t>(opened.st_size), c.bytes.size()) << what;
    // One piece held, more only while a token is longer than one.
    EXPECT_LE(buffer.size(), std::max(c.piece, 4 * word.size())) << what;
  }
}

TEST_F(RtfFileTest, AFileThatIsNoRtfDocumentIsReadWhole) {
  const std::string text(300000, 'x');
  // These are turned down at different moments: some at the first byte, one only after the buffer
  // has grown past 5000 spaces, and "{\rt" only because the file ends there.
  const std::vector<std::string> files = {
      "",
      "plain text\r\n",
      text,
      std::string(5000, ' ') + text,  // white space longer than a piece, then no document
      "\xEF\xBB\xBF  {\\rt",
      "x{\\rtf1 a}",
  };
  for (const std::string& bytes : files) {
    std::string buffer;
    LineList rows{"kept"};
    ASSERT_EQ(ReadRtfFile(Path(bytes), &buffer, &rows, nullptr, {}, 1000), RtfFileRead::kNotRtf)
        << bytes.substr(0, 20);
    // The bytes read while deciding must come first, with the rest directly after them. Open trims
    // the buffer to what was read for this reason: otherwise the 12 bytes of "plain text\r\n"
    // would be followed by 988 unused ones.
    EXPECT_TRUE(buffer == bytes) << bytes.substr(0, 20);
    EXPECT_EQ(rows, LineList{"kept"});
  }
}

TEST_F(RtfFileTest, WhatCannotBeOpenedSaysSo) {
  // A folder and a pipe exist under their names but are not regular files, so they must be refused
  // just as a missing file is.
  mkdir(folder_.PathOf("Base/Folder.Dat").c_str(), 0755);
  mkfifo(folder_.PathOf("Base/Pipe.Dat").c_str(), 0644);  // must not wait for a writer
  for (const char* name : {"Base/Missing.Dat", "Base/Folder.Dat", "Base/Pipe.Dat"}) {
    std::string buffer;
    LineList rows{"kept"};
    EXPECT_EQ(ReadRtfFile(folder_.PathOf(name), &buffer, &rows), RtfFileRead::kCannotOpen) << name;
    EXPECT_EQ(ForEachRtfRowOfFile(folder_.PathOf(name), [](std::string_view) { return true; }),
              RtfFileRead::kCannotOpen)
        << name;
  }
}

// A scan of a file gets every row once, in order, and holds no more than
// about the rows of a piece at a time.
TEST_F(RtfFileTest, EachRowOfAFileIsGivenInTurn) {
  const std::string base = KnowledgeBase(300000);
  const Rows whole = ReadWhole(base);
  // Needed for the memory bound below, since a row begun in earlier pieces is held along with
  // those of the current one.
  size_t longest = 0;
  for (const std::string& row : whole) longest = std::max(longest, row.size());
  for (size_t piece : {size_t{100}, size_t{4096}, kRtfPieceBytes}) {
    Rows got;
    size_t most_held = 0;
    std::string buffer;
    LineList held;
    EXPECT_EQ(ReadRtfFile(
                  Path(base), &buffer, &held, nullptr,
                  [&](RtfPieceReader* reader) {
                    // Measured before the rows are dropped, when the list is at its fullest.
                    most_held = std::max(most_held, held.TextBytes());
                    for (std::string_view row : held) got.emplace_back(row);
                    reader->DropCompletedRows();
                  },
                  piece),
              RtfFileRead::kRows);
    EXPECT_EQ(got, whole) << "pieces of " << piece;
    // A piece's rows, and the part of its first row that came before.
    EXPECT_LE(most_held, piece + longest) << "pieces of " << piece;

    got.clear();
    EXPECT_EQ(ForEachRtfRowOfFile(
                  Path(base),
                  [&](std::string_view row) {
                    got.emplace_back(row);
                    return true;
                  },
                  nullptr, piece),
              RtfFileRead::kRows);
    EXPECT_EQ(got, whole) << "pieces of " << piece;

    // A scan stops where its caller has what it wanted.
    got.clear();
    // The callback returns false on the row that makes up this number, so exactly that many must
    // arrive even when the same piece holds more. Stopping early still counts as kRows.
    const size_t wanted = whole.size() / 3;
    EXPECT_EQ(ForEachRtfRowOfFile(
                  Path(base),
                  [&](std::string_view row) {
                    got.emplace_back(row);
                    return got.size() < wanted;
                  },
                  nullptr, piece),
              RtfFileRead::kRows);
    EXPECT_EQ(got, Rows(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(wanted)))
        << "pieces of " << piece;
  }
  bool any = false;
  EXPECT_EQ(ForEachRtfRowOfFile(Path("text\r\n"),
                                [&](std::string_view) {
                                  any = true;
                                  return true;
                                }),
            RtfFileRead::kNotRtf);
  // A file that is no RTF document must be reported without a single call for a row.
  EXPECT_FALSE(any);
}

// The disk loads a file larger than many pieces as the whole file reads.
TEST_F(RtfFileTest, TheDiskLoadsALargeFileAsItsWholeBytesRead) {
  RealDisk disk(folder_.path());
  // A little over three pieces, so that the load has to cross several boundaries.
  const std::string base = KnowledgeBase(3 * kRtfPieceBytes + 12345);
  const std::string text = std::string(kRtfPieceBytes + 10, 'x') + "\r\ny\r\n";
  // The newlines push the document's start beyond the first piece, and the truncated copy ends one
  // byte into the third.
  const std::string cases[] = {
      base,
      std::string(kRtfPieceBytes + 5, '\n') + base,
      base.substr(0, 2 * kRtfPieceBytes + 1),
      text,
  };
  for (const std::string& bytes : cases) {
    folder_.Write("Base/Big.Dat", bytes);
    LineList rows{"stale"}, expected;
    // Decoding the same bytes in memory gives the expected rows, for the RTF cases and the plain
    // text alike.
    ASSERT_TRUE(DecodeLineList(bytes, &expected));
    disk.Load("Base\\Big.Dat", &rows);
    EXPECT_TRUE(rows == expected) << rows.Count() << " rows, " << expected.Count() << " expected";
  }
  // Neither RTF nor text past the first piece: the list keeps its rows.
  folder_.Write("Base/Big.Dat", text + std::string(1, '\0'));
  LineList rows{"kept"};
  // The zero byte is the file's last, so the first piece still looks like plain text and the
  // refusal can come only after reading on. The list must not have been touched by then.
  EXPECT_THROW(disk.Load("Base\\Big.Dat", &rows), FileError);
  EXPECT_EQ(rows, LineList{"kept"});
}

}  // namespace
}  // namespace besedka
