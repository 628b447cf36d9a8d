#include "platform/real_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/rtf.h"
#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

class RealDiskTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& name) { return folder_.Read(name); }
  void Write(const std::string& name, const std::string& bytes) { folder_.Write(name, bytes); }
  std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const FileError& e) {
      return e.what();
    }
    return "";
  }

  TempDataFolder folder_;
  const std::string dir_ = folder_.path();
};

TEST_F(RealDiskTest, SavesAndLoadsBothForms) {
  RealDisk disk(dir_);
  const LineList rows{"ЗАГОЛОВОК", "ПРИВЕТ.^Привет!;", ""};
  disk.SaveRtf("Base\\Words.Dat", rows);
  EXPECT_TRUE(Read("Base/Words.Dat").starts_with("{\\rtf1"));
  LineList back;
  disk.Load("base\\words.dat", &back);
  EXPECT_EQ(back, rows);

  mkdir((dir_ + "/D").c_str(), 0755);
  disk.SaveText("D:\\Txt.Dat", LineList{"Ответ."});
  EXPECT_EQ(Read("D/Txt.Dat"), "Ответ.\r\n");
}

TEST_F(RealDiskTest, ErrorsCarryThePathAsGiven) {
  RealDisk disk(dir_);
  LineList rows{"kept"};
  EXPECT_EQ(ErrorOf([&] { disk.Load("Base\\Povtor.Dat", &rows); }),
            "Cannot open file Base\\Povtor.Dat");
  mkdir((dir_ + "/Base/Dir.Dat").c_str(), 0755);
  EXPECT_EQ(ErrorOf([&] { disk.Load("Base\\Dir.Dat", &rows); }), "Cannot open file Base\\Dir.Dat");
  Write("Base/Nul.Dat", std::string("a\0b", 3));
  EXPECT_EQ(ErrorOf([&] { disk.Load("Base\\Nul.Dat", &rows); }), "Failed to Load Stream");
  EXPECT_EQ(rows, LineList{"kept"});
  EXPECT_EQ(ErrorOf([&] { disk.SaveRtf("Nowhere\\X.Dat", rows); }),
            "Cannot create file Nowhere\\X.Dat");
}

TEST_F(RealDiskTest, ReadOnlyTargetIsNotReplaced) {
  RealDisk disk(dir_);
  Write("Base/Log.Tavrin", "old\r\n");
  chmod((dir_ + "/Base/Log.Tavrin").c_str(), 0444);
  EXPECT_EQ(ErrorOf([&] { disk.SaveRtf("Base\\Log.Tavrin", LineList{"new"}); }),
            "Cannot create file Base\\Log.Tavrin");
  EXPECT_EQ(Read("Base/Log.Tavrin"), "old\r\n");
}

}  // namespace
}  // namespace besedka

namespace besedka {
namespace {

// Whether another process could take the folder's lock right now.
bool OtherProcessCanLock(const std::string& folder) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    _exit(flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(RealDiskTest, DataLockHoldsTheBaseFolderAcrossNestedSpans) {
  RealDisk disk(dir_);
  const std::string base = dir_ + "/Base";
  EXPECT_TRUE(OtherProcessCanLock(base));
  {
    DataLock outer(&disk);
    EXPECT_FALSE(OtherProcessCanLock(base));
    { DataLock inner(&disk); }
    EXPECT_FALSE(OtherProcessCanLock(base));  // still inside the outer span
  }
  EXPECT_TRUE(OtherProcessCanLock(base));
}

TEST_F(RealDiskTest, TakingTheLockClearsSavesThatAKillCutOff) {
  const std::string base = dir_ + "/Base/";
  const std::vector<std::string> leftovers = {"Words.Dat.tmp-Ab3xY9", "Log.Tavrin.tmp-000000"};
  // Not of our making: another length, a letter we never use, a folder.
  const std::vector<std::string> kept = {"Words.Dat.tmp-abc", "notes.tmp-ab_cde", "Words.Dat"};
  for (const std::string& name : leftovers) std::ofstream(base + name) << "half";
  for (const std::string& name : kept) std::ofstream(base + name) << "mine";
  std::filesystem::create_directory(base + "old.tmp-ABCDEF");

  RealDisk disk(dir_);
  { DataLock lock(&disk); }
  for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(base + name));
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(base + name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory(base + "old.tmp-ABCDEF"));

  // Without Base the lock is on the working folder, which may be anybody's.
  std::filesystem::remove_all(base);
  const std::string theirs = dir_ + "/notes.tmp-Ab3xY9";
  std::ofstream(theirs) << "theirs";
  { DataLock lock(&disk); }
  EXPECT_TRUE(std::filesystem::exists(theirs));
}

}  // namespace
}  // namespace besedka

namespace besedka {
namespace {

TEST_F(RealDiskTest, AFailureAtAnyWriteStepLeavesTheOldFileAndNoLitter) {
  RealDisk disk(dir_);
  const LineList old_rows{"ЗАГОЛОВОК", "ДА.^Нет.;"};
  disk.SaveRtf("Base\\Words.Dat", old_rows);
  const std::string old_bytes = Read("Base/Words.Dat");
  for (WriteStep step :
       {WriteStep::kOpen, WriteStep::kWrite, WriteStep::kFlush, WriteStep::kRename}) {
    InjectWriteFailureForTesting(step);
    EXPECT_EQ(ErrorOf([&] { disk.SaveRtf("Base\\Words.Dat", LineList{"new"}); }),
              "Cannot create file Base\\Words.Dat");
    InjectWriteFailureForTesting(WriteStep::kNone);
    EXPECT_EQ(Read("Base/Words.Dat"), old_bytes);
    DIR* d = opendir((dir_ + "/Base").c_str());
    int entries = 0;
    while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
  }
}

}  // namespace
}  // namespace besedka

namespace besedka {
namespace {

// What a load gives must always be the file as it is now, whatever the disk
// remembers of it.
class RealDiskCacheTest : public RealDiskTest {
 protected:
  std::string PathOf(const std::string& name) { return folder_.PathOf(name); }

  // Four rows of a hand-written RTF document; every version has the same size.
  static std::string Doc(char version) {
    return std::string("{\\rtf1\\ansi row ") + version + "\\par same\\par\\par last}";
  }
  static LineList Rows(char version) {
    return LineList{std::string("row ") + version, "same", "", "last"};
  }

  // The outside changes a person or another program can make.
  void RewriteInPlace(const std::string& name, const std::string& bytes) {
    const int fd = open(PathOf(name).c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  void RewriteKeepingTimes(const std::string& name, const std::string& bytes) {
    struct stat before;
    ASSERT_EQ(stat(PathOf(name).c_str(), &before), 0);
    RewriteInPlace(name, bytes);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, PathOf(name).c_str(), times, 0), 0);
  }
  void ReplaceByRename(const std::string& name, const std::string& bytes) {
    Write(name + ".new", bytes);
    ASSERT_EQ(rename(PathOf(name + ".new").c_str(), PathOf(name).c_str()), 0);
  }

  // Saves a large file after edits of every kind and outside changes.
  void SavesOfAllKinds(bool coarse);
};

TEST_F(RealDiskCacheTest, AnOutsideChangeIsSeenAtTheNextLoad) {
  struct Change {
    const char* name;
    std::function<void(const std::string& file, const std::string& bytes)> make;
  };
  const Change changes[] = {
      {"same-size rewrite", [this](auto& f, auto& b) { RewriteInPlace(f, b); }},
      {"same-size rewrite, times put back",
       [this](auto& f, auto& b) { RewriteKeepingTimes(f, b); }},
      {"replaced by rename", [this](auto& f, auto& b) { ReplaceByRename(f, b); }},
      {"truncated and written (an editor's save)", [this](auto& f, auto& b) { Write(f, b); }},
  };
  for (const Change& change : changes) {
    for (bool coarse : {false, true}) {
      SCOPED_TRACE(std::string(change.name) + (coarse ? ", coarse timestamps" : ""));
      RealDisk disk(dir_);
      if (coarse) disk.AssumeCoarseTimestampsForTesting();
      // Known to the disk by a load...
      Write("Base/Words.Dat", Doc('a'));
      LineList lines;
      disk.Load("Base\\Words.Dat", &lines);
      ASSERT_EQ(lines, Rows('a'));
      change.make("Base/Words.Dat", Doc('b'));
      disk.Load("Base\\Words.Dat", &lines);
      EXPECT_EQ(lines, Rows('b'));
      // ...and by a save.
      disk.SaveRtf("Base\\Words.Dat", Rows('c'));
      const std::string saved = Read("Base/Words.Dat");
      std::string changed = saved;
      changed[changed.find("row c")] = 'R';  // "Row c": the same size
      change.make("Base/Words.Dat", changed);
      disk.Load("Base\\Words.Dat", &lines);
      EXPECT_EQ(lines[0], "Row c");
    }
  }
}

TEST_F(RealDiskCacheTest, ADeletedOrUnreadableFileFailsAsWithoutTheCache) {
  RealDisk disk(dir_);
  Write("Base/Words.Dat", Doc('a'));
  LineList lines;
  disk.Load("Base\\Words.Dat", &lines);
  unlink(PathOf("Base/Words.Dat").c_str());
  EXPECT_EQ(ErrorOf([&] { disk.Load("Base\\Words.Dat", &lines); }),
            "Cannot open file Base\\Words.Dat");
  Write("Base/Words.Dat", std::string("a\0b", 3));
  EXPECT_EQ(ErrorOf([&] { disk.Load("Base\\Words.Dat", &lines); }), "Failed to Load Stream");
  EXPECT_EQ(lines, Rows('a'));  // a failed load leaves the list as it was
}

TEST_F(RealDiskCacheTest, AnUnchangedFileIsNotReadAgain) {
  RealDisk disk(dir_);
  Write("Base/W1.Dat", Doc('1'));
  Write("Base/W2.Dat", Doc('2'));
  LineList knowledge = Rows('k'), pool;
  disk.SaveRtf("Base\\Words.Dat", knowledge);
  disk.Load("Base\\Words.Dat", &knowledge);  // just saved from this list
  EXPECT_EQ(disk.files_read(), 0u);
  knowledge.Add("ROW^");
  disk.SaveRtf("Base\\Words.Dat", knowledge);
  disk.Load("base\\words.dat", &knowledge);  // the same file by another spelling
  EXPECT_EQ(disk.files_read(), 0u);
  // Two pools taking turns in one buffer are each read once.
  for (int i = 0; i < 3; ++i) {
    disk.Load("Base\\W1.Dat", &pool);
    EXPECT_EQ(pool, Rows('1'));
    disk.Load("Base\\W2.Dat", &pool);
    EXPECT_EQ(pool, Rows('2'));
  }
  EXPECT_EQ(disk.files_read(), 2u);
  // The knowledge base, parked while its buffer held a pool, comes back whole.
  disk.Load("Base\\W1.Dat", &knowledge);
  disk.Load("Base\\Words.Dat", &knowledge);
  EXPECT_EQ(knowledge, LineList({"row k", "same", "", "last", "ROW^"}));
  EXPECT_EQ(disk.files_read(), 2u);
}

TEST_F(RealDiskCacheTest, AListChangedAfterItsLoadGetsTheFileBack) {
  RealDisk disk(dir_);
  Write("Base/Words.Dat", Doc('a'));
  LineList lines;
  const std::function<void()> changes[] = {
      [&] { lines.Add("added"); },
      [&] { lines.Delete(0); },
      [&] { lines.Clear(); },
      [&] { lines.lines()[1] = "changed in place"; },
      [&] { lines = LineList{"assigned"}; },
      [&] { LineList other = std::move(lines); },
  };
  for (const auto& change : changes) {
    disk.Load("Base\\Words.Dat", &lines);
    change();
    disk.Load("Base\\Words.Dat", &lines);
    EXPECT_EQ(lines, Rows('a'));
  }
  // A list saved to two files, then changed, holds neither any more.
  Write("Base/W1.Dat", Doc('1'));
  LineList both{"one"};
  disk.SaveRtf("Base\\A.Dat", both);
  disk.SaveRtf("Base\\B.Dat", both);
  disk.Load("Base\\W1.Dat", &lines);
  disk.Load("Base\\A.Dat", &lines);
  both.Add("two");
  disk.Load("Base\\B.Dat", &both);
  EXPECT_EQ(both, LineList{"one"});
}

TEST_F(RealDiskCacheTest, RowsThatDoNotComeBackAsSavedLoadAsTheFileHasThem) {
  // A row holding a line break or NUL, and a plain text that reads as UTF-8.
  RealDisk disk(dir_);
  const LineList rtf_rows{"a\rb", std::string("c\0d", 3), "e\nf"};
  disk.SaveRtf("Base\\Words.Dat", rtf_rows);
  LineList lines;
  disk.Load("Base\\Words.Dat", &lines);
  RealDisk fresh(dir_);
  LineList expected;
  fresh.Load("Base\\Words.Dat", &expected);
  EXPECT_EQ(lines, expected);
  EXPECT_NE(lines, rtf_rows);

  const LineList text_rows{"\xD0\x90"};  // "Рђ" in Windows-1251, "А" in UTF-8
  disk.SaveText("Base\\Txt.Dat", text_rows);
  disk.Load("Base\\Txt.Dat", &lines);
  fresh.Load("Base\\Txt.Dat", &expected);
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace besedka

namespace besedka {
namespace {

// A save of a large file reuses the bytes of the rows it had; whatever
// happened to the list or to the file, it must write the rows' document.
TEST_F(RealDiskCacheTest, EverySaveWritesExactlyTheDocumentOfItsRows) {
  for (bool coarse : {false, true}) {
    SCOPED_TRACE(coarse ? "coarse timestamps" : "fine timestamps");
    SavesOfAllKinds(coarse);
  }
}

void RealDiskCacheTest::SavesOfAllKinds(bool coarse) {
  RealDisk disk(dir_);
  if (coarse) disk.AssumeCoarseTimestampsForTesting();
  LineList lines;
  for (int i = 0; i < 20000; ++i) {  // some 3 MB of RTF: more than a part
    lines.Add("\xc2\xce\xcf\xd0\xce\xd1 " + std::to_string(i) + ".^\xce\xf2\xe2\xe5\xf2.;");
  }
  std::string expected;
  auto save_and_check = [&](const std::string& what) {
    disk.SaveRtf("Base\\Words.Dat", lines);
    WriteRtf(lines.lines(), &expected);
    ASSERT_EQ(Read("Base/Words.Dat"), expected) << what;
    LineList back;
    RealDisk(dir_).Load("Base\\Words.Dat", &back);
    ASSERT_EQ(back, lines) << what;
  };
  save_and_check("first save");
  const std::function<void()> edits[] = {
      [&] { lines.Add("NEW.^"); },
      [&] {  // the learning's move of an answered row to the end
        const std::string row = lines[7000];
        lines.Delete(7000);
        lines.Add(row + "\xc4\xe0.;");
      },
      [&] { lines.Delete(0); },
      [&] { lines.Delete(lines.Count() - 1); },
      [&] { lines.Delete(lines.Count() - 2); },
      [&] { lines.lines()[500][0] = 'X'; },      // same length, in place
      [&] { lines.lines()[600].back() = ':'; },  // ... in the last bytes
      [&] { std::swap(lines.lines()[700], lines.lines()[701]); },
      [&] { lines.lines()[19990] += "!"; },
      [&] { lines.lines().insert(lines.lines().begin() + 3, "INSERTED.^"); },
      [&] {
        lines.Delete(10);
        lines.Delete(10);
        lines.Add("TWO DELETED.^");
      },
      [&] { lines.lines().resize(100); },
  };
  int step = 0;
  for (const auto& edit : edits) {
    edit();
    save_and_check("edit " + std::to_string(step++));
  }
  for (int i = 0; i < 5000; ++i) lines.Add("\xd0\xff\xe4 " + std::to_string(i) + ".^");
  save_and_check("grown again");

  // The file changed outside between two saves: nothing of it is copied.
  std::string outside = Read("Base/Words.Dat");
  outside[outside.size() / 2] ^= 1;
  RewriteInPlace("Base/Words.Dat", outside);
  lines.Add("AFTER AN OUTSIDE CHANGE.^");
  save_and_check("after a change in place");
  ReplaceByRename("Base/Words.Dat", outside);
  lines.Add("AFTER A REPLACEMENT.^");
  save_and_check("after a replacement");
  Write("Base/Words.Dat", "short now");
  lines.Add("AFTER A TRUNCATION.^");
  save_and_check("after a truncation");
  lines.Clear();
  save_and_check("cleared");
}

}  // namespace
}  // namespace besedka
