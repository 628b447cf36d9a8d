/*
 * Checks ResolvePath against a real temporary folder, since its result depends on what exists on
 * disk. The fixture writes `Base/Words.Dat` before each test.
 */
#include "platform/path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Write("Base/Words.Dat", "x"); }
  TempDataFolder folder_;
  // Declared after folder_, since members are initialised in that order and this one reads it.
  const std::string dir_ = folder_.path();
};

TEST_F(PathTest, ComponentsMatchWithoutRegardToCase) {
  EXPECT_EQ(ResolvePath("Base\\Words.Dat", dir_), dir_ + "/Base/Words.Dat");
  EXPECT_EQ(ResolvePath("Base\\Words.dat", dir_), dir_ + "/Base/Words.Dat");
  EXPECT_EQ(ResolvePath("BASE/words.DAT", dir_), dir_ + "/Base/Words.Dat");
}

TEST_F(PathTest, NewFilesKeepTheSpellingGiven) {
  EXPECT_EQ(ResolvePath("Base\\New.Dat", dir_), dir_ + "/Base/New.Dat");
  // With no folder `d` to match, the drive letter stays a capital.
  EXPECT_EQ(ResolvePath("D:\\Txt.Dat", dir_), dir_ + "/D/Txt.Dat");
}

TEST_F(PathTest, DriveLetterMapsToAFolderAndAbsolutePathsStay) {
  mkdir((dir_ + "/d").c_str(), 0755);
  EXPECT_EQ(ResolvePath("D:\\Txt.Dat", dir_), dir_ + "/d/Txt.Dat");
  EXPECT_EQ(ResolvePath("/etc/hostname", dir_), "/etc/hostname");
}

TEST_F(PathTest, CyrillicNamesFoldToo) {
  std::ofstream(dir_ + "/Base/Файл.txt") << "x";
  // The bytes spell ФАЙЛ in Windows-1251; its А, U+0410, folds to U+0430, the letter on disk.
  EXPECT_EQ(ResolvePath("Base\\\xd4\xc0\xc9\xcb.TXT", dir_), dir_ + "/Base/Файл.txt");
}

}  // namespace
}  // namespace besedka
