/*
 * Runs the disk over an in-memory one and compares what each of them then holds. The first test
 * saves in each of the ways offered, then checks that the files beneath are unchanged and that
 * loads give the saved rows. The second loads paths never saved, which must come from the files
 * beneath, errors included.
 */
#include "store/read_only_disk.h"

#include <gtest/gtest.h>

#include "testing/memory_disk.h"

namespace besedka {
namespace {

LineList Rows(std::initializer_list<const char*> rows) {
  LineList list;
  for (const char* row : rows) list.AddRow(row);
  return list;
}

std::vector<std::string> Of(const LineList& list) {
  std::vector<std::string> rows;
  for (size_t i = 0; i < list.Count(); ++i) rows.emplace_back(list[i]);
  return rows;
}

using Strings = std::vector<std::string>;

TEST(ReadOnlyDiskTest, SavesStayInMemoryAndComeBackOnTheNextLoad) {
  MemoryDisk files;
  files.Put("Base\\Words.Dat", Rows({"h", "A.^"}));
  files.Put("Base\\W1.Dat", Rows({"h", "x"}));
  ReadOnlyDisk disk(&files);

  disk.SaveRtf("Base\\Words.Dat", Rows({"h", "A.^B.;"}));
  disk.SaveText("D:\\Txt.Dat", Rows({"reply"}));
  size_t saved = 0;
  // Nothing is saved for this path yet, so its rows come from `files`; the save below spells the
  // path differently, and both must meet under one key.
  std::unique_ptr<RowFile> pool = disk.LoadRowFile("base/w1.dat");
  pool->Add("y");
  // The null stands for the list of rows: they come from the row file instead, its own "h" and "x"
  // and then the added "y".
  disk.SaveRtfTogether({{"Base\\W1.Dat", nullptr, pool.get()}}, &saved);
  EXPECT_EQ(saved, 1u);

  // The files are as they were, and nothing new is made.
  EXPECT_EQ(Of(files.Get("Base\\Words.Dat")), (Strings{"h", "A.^"}));
  EXPECT_EQ(Of(files.Get("Base\\W1.Dat")), (Strings{"h", "x"}));
  EXPECT_FALSE(files.Exists("D:\\Txt.Dat"));

  // What was saved is what a load gives, however the path is spelt.
  const struct {
    const char* path;
    Strings rows;
  } loads[] = {
      {"Base\\Words.Dat", {"h", "A.^B.;"}},
      {"Base/words.dat", {"h", "A.^B.;"}},
      {"BASE\\W1.DAT", {"h", "x", "y"}},
      {"D:\\Txt.Dat", {"reply"}},
  };
  for (const auto& load : loads) {
    SCOPED_TRACE(load.path);
    LineList lines;
    disk.Load(load.path, &lines);
    EXPECT_EQ(Of(lines), load.rows);
    // Row files have to see the saved copy too: three rows for W1.Dat, not the two in `files`.
    EXPECT_EQ(disk.LoadRowFile(load.path)->Count(), load.rows.size());
  }
  std::string text;
  disk.LoadText("d:\\txt.dat", 100, &text);
  // The one row comes back with a line break after it, 7 bytes in all, well within the limit of
  // 100.
  EXPECT_EQ(text, "reply\r\n");
}

TEST(ReadOnlyDiskTest, FilesNotSavedAreReadWithTheirErrors) {
  MemoryDisk files;
  files.Put("Base\\Pause.Dat", Rows({"h", "hm"}));
  ReadOnlyDisk disk(&files);
  LineList lines;
  disk.Load("Base\\Pause.Dat", &lines);
  EXPECT_EQ(Of(lines), (Strings{"h", "hm"}));
  // A file saved in the meantime by another program is read as it is now.
  files.Put("Base\\Pause.Dat", Rows({"h", "new"}));
  // Passes only if the first load kept no copy: a load must not fill the map that saves fill.
  disk.Load("Base\\Pause.Dat", &lines);
  EXPECT_EQ(Of(lines), (Strings{"h", "new"}));
  try {
    disk.Load("Base\\X.Dat", &lines);
    ADD_FAILURE() << "a missing file loaded";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(), "Cannot open file Base\\X.Dat");
  }
  // The failed load must leave the list with the rows it had before.
  EXPECT_EQ(Of(lines), (Strings{"h", "new"}));
}

}  // namespace
}  // namespace besedka
