#include "platform/real_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/file_error.h"
#include "platform/file_io.h"

namespace besedka {
namespace {

class RealDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/besedka-disk-XXXXXX";
    dir_ = mkdtemp(tmpl);
    mkdir((dir_ + "/Base").c_str(), 0755);
  }
  void TearDown() override { std::system(("chmod -R u+w " + dir_ + "; rm -rf " + dir_).c_str()); }

  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const FileError& e) {
      return e.what();
    }
    return "";
  }

  std::string dir_;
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
