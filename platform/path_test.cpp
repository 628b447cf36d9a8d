#include "platform/path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace besedka {
namespace {

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/besedka-path-XXXXXX";
    dir_ = mkdtemp(tmpl);
    mkdir((dir_ + "/Base").c_str(), 0755);
    std::ofstream(dir_ + "/Base/Words.Dat") << "x";
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string dir_;
};

TEST_F(PathTest, ComponentsMatchWithoutRegardToCase) {
  EXPECT_EQ(ResolvePath("Base\\Words.Dat", dir_), dir_ + "/Base/Words.Dat");
  EXPECT_EQ(ResolvePath("Base\\Words.dat", dir_), dir_ + "/Base/Words.Dat");
  EXPECT_EQ(ResolvePath("BASE/words.DAT", dir_), dir_ + "/Base/Words.Dat");
}

TEST_F(PathTest, NewFilesKeepTheSpellingGiven) {
  EXPECT_EQ(ResolvePath("Base\\New.Dat", dir_), dir_ + "/Base/New.Dat");
  EXPECT_EQ(ResolvePath("D:\\Txt.Dat", dir_), dir_ + "/D/Txt.Dat");
}

TEST_F(PathTest, DriveLetterMapsToAFolderAndAbsolutePathsStay) {
  mkdir((dir_ + "/d").c_str(), 0755);
  EXPECT_EQ(ResolvePath("D:\\Txt.Dat", dir_), dir_ + "/d/Txt.Dat");
  EXPECT_EQ(ResolvePath("/etc/hostname", dir_), "/etc/hostname");
}

TEST_F(PathTest, CyrillicNamesFoldToo) {
  std::ofstream(dir_ + "/Base/Файл.txt") << "x";
  EXPECT_EQ(ResolvePath("Base\\\xd4\xc0\xc9\xcb.TXT", dir_), dir_ + "/Base/Файл.txt");
}

}  // namespace
}  // namespace besedka
