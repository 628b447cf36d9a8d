#include "cli/chat/file_message.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

TEST(FileMessageTest, NamesTheFileAndWhyItFailed) {
  TempDataFolder folder;
  folder.Write("Base/Words.Dat", "База\r\n");
  folder.Write("Base/Nul.Dat", std::string("a\0b", 3));
  folder.Write("Base/Kept.Dat", "");
  chmod(folder.PathOf("Base/Kept.Dat").c_str(), 0444);
  mkdir(folder.PathOf("Base/Dir.Dat").c_str(), 0755);
  const std::string here = folder.path();
  const struct {
    FileError error;
    std::string folder;
    std::string message;
  } cases[] = {
      {FileError::CannotOpen("Base\\Povtor.Dat"), here,
       "Cannot read Base/Povtor.Dat: there is no such file."},
      {FileError::CannotOpen("Base\\Dir.Dat"), here, "Cannot read Base/Dir.Dat: it is a folder."},
      {FileError::CannotOpen("Nowhere\\X.Dat"), here,
       "Cannot read Nowhere/X.Dat: there is no such file."},
      // Back by the time it is looked at: no reason to give.
      {FileError::CannotOpen("base\\words.dat"), here, "Cannot read base/words.dat."},
      {FileError::CannotOpen("Base\\Povtor.Dat"), "", "Cannot read Base/Povtor.Dat."},
      {FileError::CannotCreate("Nowhere\\X.Dat"), here,
       "Cannot save Nowhere/X.Dat: its folder does not exist."},
      {FileError::CannotCreate("Base\\Dir.Dat"), here, "Cannot save Base/Dir.Dat: it is a folder."},
      {FileError::CannotCreate("Base\\Words.Dat"), here, "Cannot save Base/Words.Dat."},
      {FileError::CannotCreate("Base\\Kept.Dat"), here,
       "Cannot save Base/Kept.Dat: the file is read-only."},
      {FileError::FailedToLoadStream("Base\\Nul.Dat"), here,
       "Cannot read Base/Nul.Dat: it is neither RTF nor text."},
      {FileError::FailedToLoadStream(), here, "Cannot read a file: it is neither RTF nor text."},
      {FileError::TooLarge("D:\\Txt.Dat"), here, "Cannot read D/Txt.Dat: the file is too large."},
      {FileError("Something else in Base\\X.Dat"), here, "Something else in Base/X.Dat."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.what());
    EXPECT_EQ(FileErrorMessage(c.error, c.folder), c.message);
  }
}

}  // namespace
}  // namespace besedka
