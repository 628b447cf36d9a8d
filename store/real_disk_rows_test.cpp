#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/rtf.h"
#include "platform/file_error.h"
#include "platform/file_io.h"
#include "store/real_disk.h"
#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

constexpr char kPool[] = "Base\\W1.Dat";

// Enough rows that the saved file takes several parts to write: the disk
// then keeps what it needs to add rows without encoding the others again.
LineList ManyRows() {
  LineList rows;
  for (int i = 0; i < 20000; ++i) rows.Add("Строка номер " + std::to_string(i) + ".");
  return rows;
}

// A document of several pieces that another program wrote: its own header.
std::string LargeForeignDocument() {
  std::string doc = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Times;}}\\f0\r\n";
  for (int i = 0; i < 60000; ++i) {
    doc += "\\'d1\\'f2\\'f0\\'ee\\'ea\\'e0 " + std::to_string(i) + "\\par\r\n";
  }
  return doc + "}";
}

class RowFileTest : public ::testing::Test {
 protected:
  LineList LoadAfresh() {
    RealDisk other(dir_);
    LineList rows;
    other.Load(kPool, &rows);
    return rows;
  }
  std::string DocumentOf(const LineList& rows) {
    std::string doc;
    WriteRtf(rows, &doc);
    return doc;
  }
  void Save(RealDisk* disk, RowFile* file) {
    size_t saved = 0;
    disk->SaveRtfTogether({{kPool, nullptr, file}}, &saved);
    EXPECT_EQ(saved, 1u);
  }

  TempDataFolder folder_;
  const std::string dir_ = folder_.path();
};

// Whatever the file, a row file gives what a load gives, and its added rows
// are saved as a full save of all the rows would save them; the next turn
// finds them without reading the file again.
TEST_F(RowFileTest, GivesWhatALoadGivesAndSavesAddedRowsAsAFullSave) {
  const struct {
    const char* name;
    std::string bytes;     // written by hand; empty: saved by the disk
    bool first_row_again;  // the first row is held again further on
  } kCases[] = {
      {"saved by the disk, large", "", false},
      {"written by another program",
       "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 "
       "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2.\\par {\\b Fine.}\\par "
       "Fine.\\par}",
       false},
      {"written by another program, large", LargeForeignDocument(), false},
      {"plain text", "First.\r\nSecond.\r\nFirst.\r\n", true},
      {"no rows", "{\\rtf1\\ansi}", false},
  };
  for (const auto& c : kCases) {
    RealDisk disk(dir_);
    if (c.bytes.empty()) {
      disk.SaveRtf(kPool, ManyRows());
    } else {
      folder_.Write("Base/W1.Dat", c.bytes);
    }
    const LineList rows = LoadAfresh();
    std::unique_ptr<RowFile> file = disk.LoadRowFile(kPool);
    EXPECT_EQ(file->rows(), nullptr) << c.name;
    ASSERT_EQ(file->Count(), rows.Count()) << c.name;
    // Rows all over the file, at every place in the blocks a save keeps.
    for (size_t i = 0; i<rows.Count(); i += rows.Count()> 100 ? 61 : 1) {
      EXPECT_EQ(file->Row(i), rows[i]) << c.name << " row " << i;
    }
    if (!rows.Empty()) {
      EXPECT_TRUE(file->Holds(rows[rows.Count() - 1], 1)) << c.name;
      EXPECT_EQ(file->Holds(rows[0], 1), c.first_row_again) << c.name;
    }
    EXPECT_FALSE(file->Holds("Нет такой.", 0)) << c.name;

    file->Add("Новая.");
    EXPECT_TRUE(file->Holds("Новая.", 0)) << c.name;
    Save(&disk, file.get());
    LineList all = rows;
    all.Add("Новая.");
    EXPECT_EQ(folder_.Read("Base/W1.Dat"), DocumentOf(all)) << c.name;

    const size_t reads = disk.files_read();
    std::unique_ptr<RowFile> next = disk.LoadRowFile("base\\w1.dat");
    EXPECT_EQ(disk.files_read(), reads) << c.name;
    ASSERT_EQ(next->Count(), all.Count()) << c.name;
    EXPECT_EQ(next->Row(all.Count() - 1), "Новая.") << c.name;
    EXPECT_TRUE(next->Holds("Новая.", 0)) << c.name;
    // And again, now certainly from a file the disk saved.
    next->Add("Ещё одна.");
    Save(&disk, next.get());
    all.Add("Ещё одна.");
    EXPECT_EQ(folder_.Read("Base/W1.Dat"), DocumentOf(all)) << c.name;
    EXPECT_EQ(LoadAfresh(), all) << c.name;
  }
}

TEST_F(RowFileTest, AChangeFromOutsideIsSeenAndKept) {
  RealDisk disk(dir_);
  disk.SaveRtf(kPool, ManyRows());
  ASSERT_EQ(disk.LoadRowFile(kPool)->Count(), 20000u);
  // Another program replaces the file between two turns.
  RealDisk other(dir_);
  other.SaveRtf(kPool, LineList{"Один.", "Два."});
  std::unique_ptr<RowFile> file = disk.LoadRowFile(kPool);
  ASSERT_EQ(file->Count(), 2u);
  EXPECT_EQ(file->Row(1), "Два.");
  EXPECT_TRUE(file->Holds("Два.", 1));
  file->Add("Три.");
  Save(&disk, file.get());
  EXPECT_EQ(LoadAfresh(), LineList({"Один.", "Два.", "Три."}));
}

TEST_F(RowFileTest, ARowThatDoesNotComeBackAsWrittenIsTakenAsTheFileGivesIt) {
  RealDisk disk(dir_);
  disk.SaveRtf(kPool, ManyRows());
  std::unique_ptr<RowFile> file = disk.LoadRowFile(kPool);
  file->Add(std::string("Н\0ль.", 6));
  Save(&disk, file.get());
  const LineList rows = LoadAfresh();
  std::unique_ptr<RowFile> next = disk.LoadRowFile(kPool);
  ASSERT_EQ(next->Count(), rows.Count());
  EXPECT_EQ(next->Row(rows.Count() - 1), rows[rows.Count() - 1]);
  EXPECT_TRUE(next->Holds(rows[rows.Count() - 1], 1));
}

TEST_F(RowFileTest, AFailedSaveLeavesTheFileAndTheRowToSave) {
  for (bool saved_by_the_disk : {true, false}) {
    RealDisk disk(dir_);
    if (saved_by_the_disk) {
      disk.SaveRtf(kPool, ManyRows());
    } else {
      folder_.Write("Base/W1.Dat", LargeForeignDocument());
    }
    const std::string before = folder_.Read("Base/W1.Dat");
    const size_t count = LoadAfresh().Count();
    std::unique_ptr<RowFile> file = disk.LoadRowFile(kPool);
    file->Add("Новая.");
    InjectWriteFailureForTesting(WriteStep::kWrite);
    size_t saved = 0;
    EXPECT_THROW(disk.SaveRtfTogether({{kPool, nullptr, file.get()}}, &saved), FileError);
    InjectWriteFailureForTesting(WriteStep::kNone);
    EXPECT_EQ(saved, 0u);
    EXPECT_EQ(folder_.Read("Base/W1.Dat"), before) << saved_by_the_disk;
    EXPECT_EQ(disk.LoadRowFile(kPool)->Count(), count) << saved_by_the_disk;
    Save(&disk, file.get());
    EXPECT_EQ(LoadAfresh().Count(), count + 1) << saved_by_the_disk;
    EXPECT_EQ(disk.LoadRowFile(kPool)->Row(count), "Новая.") << saved_by_the_disk;
  }
}

TEST_F(RowFileTest, AMissingOrUnreadableFileFailsAsALoad) {
  RealDisk disk(dir_);
  EXPECT_THROW(disk.LoadRowFile(kPool), FileError);
  folder_.Write("Base/W1.Dat", std::string("a\0b", 3));
  try {
    disk.LoadRowFile(kPool);
    ADD_FAILURE() << "loaded";
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), FileError::FailedToLoadStream().what());
  }
}

}  // namespace
}  // namespace besedka
