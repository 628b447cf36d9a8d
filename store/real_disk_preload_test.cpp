/*
 * Checks that rows read on a background thread reach the next Load of the same file without a
 * second read. Each test saves through one RealDisk and reads through another, so nothing is
 * remembered from the save. ReadAhead or Preload starts the read, Load takes its rows, and
 * files_read() counts how often the file was opened for them. Small, missing, unreadable and
 * changed files cover the cases where no background read may be used.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "platform/file_error.h"
#include "store/real_disk.h"
#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

constexpr char kWords[] = "Base\\Words.Dat";

// Large enough to be read on a thread of its own.
LineList ManyRows(const std::string& tag) {
  LineList rows;
  for (int i = 0; i < 30000; ++i) rows.Add(tag + " строка " + std::to_string(i) + "^");
  return rows;
}

class PreloadTest : public ::testing::Test {
 protected:
  void SaveWith(const LineList& rows) { RealDisk(dir_).SaveRtf(kWords, rows); }

  TempDataFolder folder_;
  const std::string dir_ = folder_.path();
};

TEST_F(PreloadTest, TheNextLoadTakesTheRowsReadOnce) {
  const LineList rows = ManyRows("а");
  SaveWith(rows);
  for (bool waited : {false, true}) {
    RealDisk disk(dir_);
    LineList lines{"old"};
    // The window waits to be told; when it is, the rows are there to take.
    std::promise<bool> told;
    // The promise takes one value, so a second call would throw; the value records whether the
    // disk still counted as preloading at the call.
    disk.Preload(kWords, &lines, [&] { told.set_value(disk.Preloading()); });
    std::future<bool> still_reading_when_told = told.get_future();
    if (waited) {
      EXPECT_FALSE(still_reading_when_told.get());
    }
    // A list other than the one given to Preload, so the rows must come from the disk.
    LineList loaded;
    disk.Load(kWords, &loaded);
    EXPECT_FALSE(disk.Preloading());
    EXPECT_EQ(loaded, rows);
    EXPECT_EQ(disk.files_read(), 1u);
    if (!waited) {
      EXPECT_FALSE(still_reading_when_told.get());
    }
  }
}

TEST_F(PreloadTest, APreloadTakesTheReadAheadOnce) {
  const LineList rows = ManyRows("а");
  SaveWith(rows);
  for (bool ended_first : {false, true}) {
    RealDisk disk(dir_);
    disk.ReadAhead(kWords);
    if (ended_first) {
      while (disk.Preloading()) std::this_thread::yield();
    }
    // Told when the read ends, or not at all where it has ended already.
    std::promise<void> told;
    LineList lines{"old"};
    disk.Preload(kWords, &lines, [&] { told.set_value(); });
    // Waiting in the other case could hang, since the callback may never come once the read has
    // ended.
    if (!ended_first) told.get_future().wait();
    LineList loaded;
    disk.Load(kWords, &loaded);
    EXPECT_EQ(loaded, rows);
    EXPECT_EQ(disk.files_read(), 1u);
  }
}

TEST_F(PreloadTest, ReadingAheadLeavesEverythingButALargeRtfFileToTheLoad) {
  RealDisk disk(dir_);
  disk.ReadAhead(kWords);  // missing: no error yet
  EXPECT_FALSE(disk.Preloading());
  LineList lines;
  EXPECT_THROW(disk.Preload(kWords, &lines), FileError);
  SaveWith(LineList{"ЗАГОЛОВОК", "ДА.^"});
  const size_t read = disk.files_read();
  disk.ReadAhead(kWords);  // small
  EXPECT_FALSE(disk.Preloading());
  EXPECT_EQ(disk.files_read(), read);
}

TEST_F(PreloadTest, AFileChangedMeanwhileIsReadAgain) {
  SaveWith(ManyRows("а"));
  RealDisk disk(dir_);
  LineList lines;
  disk.Preload(kWords, &lines);
  // Same row count and row lengths as before, so only the letter tells the two versions apart.
  const LineList changed = ManyRows("б");
  SaveWith(changed);
  disk.Load(kWords, &lines);
  EXPECT_EQ(lines, changed);
}

TEST_F(PreloadTest, ErrorsComeAtOnceAndSmallFilesLoadAtOnce) {
  RealDisk disk(dir_);
  LineList lines;
  try {
    disk.Preload(kWords, &lines);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), "Cannot open file Base\\Words.Dat");
  }
  // The explicit length keeps the NUL; without it the string would end after "a".
  folder_.Write("Base/Words.Dat", std::string("a\0b", 3));
  EXPECT_THROW(disk.Preload(kWords, &lines), FileError);
  SaveWith(LineList{"ЗАГОЛОВОК", "ДА.^"});
  disk.Preload(kWords, &lines);
  EXPECT_EQ(lines, LineList({"ЗАГОЛОВОК", "ДА.^"}));
}

TEST_F(PreloadTest, ADiskGoneBeforeItsRowsAreTakenWaitsForTheThread) {
  SaveWith(ManyRows("а"));
  LineList lines;
  // The temporary disk is destroyed at the end of this statement, possibly in mid-read, while the
  // list lives on.
  RealDisk(dir_).Preload(kWords, &lines);
  EXPECT_TRUE(lines.Empty());
}

}  // namespace
}  // namespace besedka
