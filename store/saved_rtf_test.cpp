#include "store/saved_rtf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/rtf.h"
#include "platform/random.h"

namespace besedka {
namespace {

constexpr size_t kBlock = SavedRtf::kBlockRows;

LineList Rows(size_t count) {
  LineList rows;
  for (size_t i = 0; i < count; ++i) {
    rows.Add("\xc2\xce\xcf\xd0\xce\xd1 " + std::to_string(i) + ".^\xce\xf2\xe2\xe5\xf2.;");
  }
  return rows;
}

// Encodes rows [first, end) as a save does, recording their sizes.
void Encode(const LineList& rows, size_t first, size_t end, std::string* doc,
            std::vector<uint64_t>* row_bytes) {
  RtfEncoder encoder(rows, first, end);
  encoder.RecordRowBytes(row_bytes);
  std::string part;
  while (encoder.Next(1 << 12, &part)) *doc += part;
}

// Writes `rows` whole into `*doc` and has `*image` describe it.
void SaveWhole(const LineList& rows, SavedRtf* image, std::string* doc) {
  std::vector<uint64_t> row_bytes;
  RtfEncoder encoder(rows);
  encoder.RecordRowBytes(&row_bytes);
  doc->clear();
  std::string part;
  while (encoder.Next(1 << 12, &part)) *doc += part;
  image->Reset(rows, row_bytes);
}

// Saves `rows` over `*doc` by the image's plan, copying from the old
// document what the plan copies from the file; returns the plan.
SavedRtf::Plan SaveByPlan(const LineList& rows, SavedRtf* image, std::string* doc) {
  const SavedRtf::Plan plan = image->PlanSave(rows);
  std::vector<uint64_t> row_bytes;
  std::string saved = doc->substr(0, plan.kept_bytes);
  if (plan.between > 0) Encode(rows, plan.kept, plan.kept + plan.between, &saved, &row_bytes);
  if (plan.shifted > 0) saved += doc->substr(plan.shifted_offset, plan.shifted_bytes);
  image->Reused(plan, rows, row_bytes);
  row_bytes.clear();
  const size_t rest = plan.kept + plan.between + plan.shifted;
  Encode(rows, rest, rows.Count(), &saved, &row_bytes);
  for (size_t i = rest; i < rows.Count(); ++i) image->Appended(rows[i], row_bytes[i - rest]);
  *doc = std::move(saved);
  return plan;
}

// The saves of a learning turn: a row added at the end, a row moved to the
// end (deleted where it was, a changed one added), or both.
enum class Learning { kAdded, kMoved, kMovedAndAdded };

size_t Learn(Learning kind, size_t k, LineList* rows) {
  size_t added = 0;
  if (kind != Learning::kAdded) {
    const std::string row((*rows)[k]);
    rows->Delete(k);
    rows->Add(row + "\xc4\xe0.;");
    ++added;
  }
  if (kind != Learning::kMoved) {
    rows->Add("NEW " + std::to_string(rows->Count()) + ".^");
    ++added;
  }
  return added;
}

// Each save writes exactly the rows' document, encoding no more than the
// rows added and the rest of the block the moved row was in; the image then
// knows every row as saved.
SavedRtf::Plan ExpectLearningSave(Learning kind, size_t k, LineList* rows, SavedRtf* image,
                                  std::string* doc) {
  const size_t added = Learn(kind, k, rows);
  const SavedRtf::Plan plan = SaveByPlan(*rows, image, doc);
  std::string expected;
  WriteRtf(*rows, &expected);
  EXPECT_TRUE(*doc == expected);
  const size_t encoded = rows->Count() - plan.kept - plan.shifted;
  EXPECT_LE(encoded, (kind == Learning::kAdded ? 0 : kBlock - 1) + added);
  EXPECT_EQ(image->Count(), rows->Count());
  EXPECT_EQ(image->FileBytes(), doc->size());
  EXPECT_EQ(image->PlanSave(*rows).kept, rows->Count());
  return plan;
}

TEST(SavedRtfTest, LearningSavesAtTheEdgesOfBlocksReuseAllButTheChangedBlock) {
  const size_t counts[] = {1,          2,          kBlock - 1,     kBlock,
                           kBlock + 1, 2 * kBlock, 2 * kBlock + 1, 4 * kBlock + 10};
  for (size_t count : counts) {
    const size_t places[] = {0,         1,          kBlock - 2,     kBlock - 1,
                             kBlock,    kBlock + 1, 2 * kBlock - 1, 2 * kBlock,
                             count / 2, count - 2,  count - 1};
    for (Learning kind : {Learning::kAdded, Learning::kMoved, Learning::kMovedAndAdded}) {
      for (size_t k : places) {
        if (k >= count) continue;
        SCOPED_TRACE(std::to_string(count) + " rows, kind " +
                     std::to_string(static_cast<int>(kind)) + ", row " + std::to_string(k));
        LineList rows = Rows(count);
        SavedRtf image;
        std::string doc;
        SaveWhole(rows, &image, &doc);
        const SavedRtf::Plan plan = ExpectLearningSave(kind, k, &rows, &image, &doc);
        // The blocks before the moved row's are copied as they are.
        EXPECT_EQ(plan.kept, kind == Learning::kAdded ? count : k / kBlock * kBlock);
        // So is the file as this save wrote it, by the next.
        ExpectLearningSave(Learning::kMovedAndAdded, k / 2, &rows, &image, &doc);
        ExpectLearningSave(Learning::kAdded, 0, &rows, &image, &doc);
      }
    }
  }
}

// Many learning turns: every save stays right and cheap, blocks made small
// by the rows moved out of them are joined, and what the image holds stays
// below half a byte a row (and some blocks' growth room).
TEST(SavedRtfTest, LearningTurnsKeepTheSavesRightAndTheBlocksFew) {
  LineList rows = Rows(1000);
  SavedRtf image;
  std::string doc;
  SaveWhole(rows, &image, &doc);
  Random random(7);
  for (int turn = 0; turn < 300; ++turn) {
    SCOPED_TRACE(turn);
    const auto kind = static_cast<Learning>(random.Draw(3));
    ExpectLearningSave(kind, static_cast<size_t>(random.Draw(static_cast<int32_t>(rows.Count()))),
                       &rows, &image, &doc);
    EXPECT_LE(image.HeldBytes(), rows.Count() / 2 + 32 * 16);
  }
}

// Blocks emptied and blocks small enough to join, as rows keep leaving them.
TEST(SavedRtfTest, RowsMovedOutOfTheSameBlocksAgainAndAgain) {
  LineList rows = Rows(5 * kBlock);
  SavedRtf image;
  std::string doc;
  SaveWhole(rows, &image, &doc);
  const struct {
    size_t row, times;
  } moves[] = {
      {2 * kBlock, kBlock - 3},  // the third block down to 3 rows
      {kBlock, 6},               // the second, joined with the third once they fit in one
      {0, 2 * kBlock},           // the first emptied, then the next
      {3 * kBlock, kBlock},
  };
  for (const auto& move : moves) {
    for (size_t i = 0; i < move.times; ++i) {
      SCOPED_TRACE(std::to_string(move.row) + ", time " + std::to_string(i));
      ExpectLearningSave(Learning::kMoved, move.row, &rows, &image, &doc);
    }
  }
}

// A block is known by its rows, not by their bytes run together: the same
// bytes cut into rows elsewhere, or a row that differs only in its size,
// are other rows.
TEST(SavedRtfTest, PlansTellWhereRowsEnd) {
  using std::string_literals::operator""s;
  const struct {
    std::vector<std::string> saved, now;
  } cases[] = {
      {{"ab", "c"}, {"a", "bc"}},
      {{"", "abc"}, {"abc", ""}},
      {{"abcdefg", "h"}, {"abcdefgh", ""}},
      {{"abcdefghijklmn", "opq"}, {"abcdefghijklmno", "pq"}},
      {{"a"}, {"a\0"s}},
      {{"abcdefg"}, {"abcdefg\0"s}},
      {{"abcdefghijklmn"}, {"abcdefghijklmn\0\0"s}},
      {{""}, {"\0"s}},
  };
  for (const auto& c : cases) {
    for (const auto& [saved, now] : {std::pair(c.saved, c.now), std::pair(c.now, c.saved)}) {
      LineList saved_rows, now_rows;
      for (const std::string& row : saved) saved_rows.AddRow(row);
      for (const std::string& row : now) now_rows.AddRow(row);
      SavedRtf image;
      image.Reset(saved_rows, std::vector<uint64_t>(saved.size(), 1));
      ASSERT_EQ(image.PlanSave(saved_rows).kept, saved.size());
      EXPECT_EQ(image.PlanSave(now_rows).kept, 0u) << testing::PrintToString(now);
    }
  }
}

// A file saved with rows added at its end one at a time, as a save that only
// adds writes it: its bytes up to the trailer, the row's, the trailer.
TEST(SavedRtfTest, RowsAppendedToTheFileAreKnownAsSaved) {
  for (size_t count : {size_t{0}, size_t{1}, kBlock - 1, kBlock, kBlock + 1}) {
    for (size_t appended : {size_t{1}, size_t{2}, kBlock + 1}) {
      SCOPED_TRACE(std::to_string(count) + " rows, " + std::to_string(appended) + " added");
      LineList rows = Rows(count);
      SavedRtf image;
      std::string doc;
      SaveWhole(rows, &image, &doc);
      for (size_t i = 0; i < appended; ++i) {
        EXPECT_EQ(image.Count(), rows.Count());
        rows.Add("ADDED " + std::to_string(i) + ".^");
        std::string row_and_trailer;
        std::vector<uint64_t> row_bytes;
        Encode(rows, rows.Count() - 1, rows.Count(), &row_and_trailer, &row_bytes);
        doc = doc.substr(0, image.RowsEnd()) + row_and_trailer;
        image.Appended(rows.Last(), row_bytes[0]);
        std::string expected;
        WriteRtf(rows, &expected);
        ASSERT_TRUE(doc == expected);
        EXPECT_EQ(image.Count(), rows.Count());
        EXPECT_EQ(image.FileBytes(), doc.size());
      }
      // The next save copies every row.
      EXPECT_EQ(image.PlanSave(rows).kept, rows.Count());
      if (!rows.Empty()) {
        ExpectLearningSave(Learning::kMovedAndAdded, rows.Count() / 2, &rows, &image, &doc);
      }
    }
  }
}

}  // namespace
}  // namespace besedka
