#include "store/file_set.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "platform/file_ops.h"
#include "platform/folder_lock.h"
#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

// The real calls until `steps` of them are done; then the program is as
// good as killed: nothing more reaches the disk.
class StopAfter : public FileOps {
 public:
  explicit StopAfter(int steps) : left_(steps) {}
  int CreateTemp(char* t) override { return Go() ? FileOps::CreateTemp(t) : Fail(); }
  ssize_t Write(int fd, const void* d, size_t n) override {
    return Go() ? FileOps::Write(fd, d, n) : Fail();
  }
  int Sync(int fd) override { return Go() ? FileOps::Sync(fd) : Fail(); }
  // Closing frees the descriptor only; it changes nothing on disk.
  int Close(int fd) override { return FileOps::Close(fd); }
  int Rename(const char* a, const char* b) override {
    return Go() ? FileOps::Rename(a, b) : Fail();
  }
  int SyncFolder(const char* f) override { return Go() ? FileOps::SyncFolder(f) : Fail(); }
  int Unlink(const char* p) override { return Go() ? FileOps::Unlink(p) : Fail(); }
  bool stopped() const { return left_ < 0; }

 private:
  bool Go() { return --left_ >= 0; }
  static int Fail() {
    errno = EIO;
    return -1;
  }
  int left_;
};

class FileSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("Base/Words.Dat", "old words");
    folder_.Write("Base/W1.Dat", "old questions");
    folder_.Write("Base/W2.Dat", "old statements");
  }
  void TearDown() override { SetFileOpsForTesting(nullptr); }

  // Writes the new set; false when it did not get through.
  bool WriteNewSet() {
    FileSet set(base_);
    return set.Add(base_ + "/Words.Dat", "new words") &&
           set.Add(base_ + "/W1.Dat", "new questions") &&
           set.Add(base_ + "/W2.Dat", "new statements") && set.Commit();
  }

  // The files of Base/ once the next program took the lock and cleared leftovers.
  std::map<std::string, std::string> AfterNextLock() {
    DataFolderLock lock(base_);
    EXPECT_TRUE(lock.Lock());
    RemoveUnfinishedWrites(base_);
    return folder_.Snapshot();
  }

  TempDataFolder folder_;
  const std::string base_ = folder_.PathOf("Base");
  const std::map<std::string, std::string> old_set_ = {
      {"W1.Dat", "old questions"}, {"W2.Dat", "old statements"}, {"Words.Dat", "old words"}};
  const std::map<std::string, std::string> new_set_ = {
      {"W1.Dat", "new questions"}, {"W2.Dat", "new statements"}, {"Words.Dat", "new words"}};
};

TEST_F(FileSetTest, CommitPutsEveryFileInPlaceAndLeavesNothingElse) {
  ASSERT_TRUE(WriteNewSet());
  EXPECT_EQ(folder_.Snapshot(), new_set_);
}

TEST_F(FileSetTest, ASetNeverCommittedChangesNothing) {
  {
    FileSet set(base_);
    ASSERT_TRUE(set.Add(base_ + "/Words.Dat", "new words"));
    ASSERT_TRUE(set.Add(base_ + "/W1.Dat", "new questions"));
  }
  EXPECT_EQ(folder_.Snapshot(), old_set_);
}

TEST_F(FileSetTest, AFileThatCannotBeWrittenFailsItsAdd) {
  mkdir((base_ + "/Dir.Dat").c_str(), 0755);
  FileSet set(base_);
  ASSERT_TRUE(set.Add(base_ + "/Words.Dat", "new words"));
  EXPECT_FALSE(set.Add(base_ + "/Dir.Dat", "x"));
  EXPECT_FALSE(set.Add(base_ + "/Missing/X.Dat", "x"));
}

// Stopped after every number of steps, the set is found whole: old before
// the journal was durable, new after.
TEST_F(FileSetTest, StoppedAtAnyStepTheNextLockFindsTheOldSetOrTheNew) {
  int steps = 0;
  bool old_seen = false, new_seen = false;
  for (bool done = false; !done; ++steps) {
    for (const auto& [name, bytes] : old_set_) folder_.Write("Base/" + name, bytes);
    StopAfter ops(steps);
    SetFileOpsForTesting(&ops);
    WriteNewSet();
    done = !ops.stopped();
    SetFileOpsForTesting(nullptr);
    const auto found = AfterNextLock();
    EXPECT_TRUE(found == old_set_ || found == new_set_) << "stopped after " << steps << " steps";
    old_seen |= found == old_set_;
    new_seen |= found == new_set_;
  }
  EXPECT_TRUE(old_seen);
  EXPECT_TRUE(new_seen);
  EXPECT_GT(steps, 15);  // every write, flush, rename and removal was a stopping point
}

// The journal in place counts, though the flush of its folder failed: the
// switch goes on, and its own flushes make the journal durable too. Told
// "not begun", a caller would say nothing changed while the next program
// switches the set.
TEST_F(FileSetTest, AJournalWhoseFolderFlushFailedStillSwitchesTheSet) {
  class JournalFlushFails : public FileOps {
   public:
    // The temporary files' folder is flushed first, then the journal's.
    int SyncFolder(const char* f) override {
      if (++flushes_ != 2) return FileOps::SyncFolder(f);
      errno = EIO;
      return -1;
    }

   private:
    int flushes_ = 0;
  } ops;
  SetFileOpsForTesting(&ops);
  bool begun = false;
  {
    FileSet set(base_);
    ASSERT_TRUE(set.Add(base_ + "/Words.Dat", "new words"));
    ASSERT_TRUE(set.Add(base_ + "/W1.Dat", "new questions"));
    ASSERT_TRUE(set.Add(base_ + "/W2.Dat", "new statements"));
    EXPECT_TRUE(set.Commit(&begun));
  }
  SetFileOpsForTesting(nullptr);
  EXPECT_TRUE(begun);
  EXPECT_EQ(folder_.Snapshot(), new_set_);
}

TEST_F(FileSetTest, AFinishedSwitchIsNotDoneAgain) {
  ASSERT_TRUE(WriteNewSet());
  folder_.Write("Base/Words.Dat", "changed after the switch");
  EXPECT_TRUE(FinishInterruptedSwitch(base_));
  EXPECT_EQ(folder_.Read("Base/Words.Dat"), "changed after the switch");
}

TEST_F(FileSetTest, AJournalThatIsNotOursIsRemovedAndNothingRenamed) {
  folder_.Write("Base/Words.Dat.tmp-abc123", "stray");
  folder_.Write("Base/" + std::string(kSwitchJournalName),
                "besedka file set 1\nWords.Dat.tmp-abc123\tWords.Dat\n");  // no end line
  const auto found = AfterNextLock();
  EXPECT_EQ(found, old_set_);
}

// A journal planted by somebody else renames nothing outside our own kind
// of temporary file in its folder: it is left alone, every file as it was.
TEST_F(FileSetTest, APlantedJournalRenamesNothingItMayNot) {
  namespace fs = std::filesystem;
  fs::create_directories(folder_.path() + "/outside");
  folder_.Write("outside/victim", "not a data file");
  folder_.Write("outside/victim.tmp-abc123", "planted");
  folder_.Write("Base/Words.Dat.tmp-abc123", "planted");
  folder_.Write("Base/notes", "kept");
  const std::string outside = folder_.path() + "/outside/";
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"a name climbing out", "../outside/victim.tmp-abc123\t../outside/victim\n"},
      {"absolute paths", outside + "victim.tmp-abc123\t" + outside + "victim\n"},
      {"a target outside, a temporary inside", "Words.Dat.tmp-abc123\t../outside/victim\n"},
      {"a file that is not our temporary file", "notes\tWords.Dat\n"},
      {"a temporary file of another name", "Words.Dat.tmp-abc123\tW1.Dat\n"},
      {"the exchange folder through a link", "victim.tmp-abc123\t../D/victim\n"},
  };
  fs::create_directory_symlink(outside, folder_.path() + "/D");
  const std::string journal = "Base/" + std::string(kSwitchJournalName);
  for (const auto& c : cases) {
    folder_.Write(journal, "besedka file set 1\n" + c.line + "end\n");
    EXPECT_FALSE(FinishInterruptedSwitch(base_)) << c.name;
    EXPECT_EQ(folder_.Read("outside/victim"), "not a data file") << c.name;
    EXPECT_EQ(folder_.Read("Base/Words.Dat"), "old words") << c.name;
    EXPECT_EQ(folder_.Read("Base/W1.Dat"), "old questions") << c.name;
    EXPECT_EQ(folder_.Read("Base/notes"), "kept") << c.name;
    EXPECT_TRUE(fs::exists(folder_.path() + "/" + journal)) << c.name;
  }
}

// A data file that is a link is switched through it, and the journal names
// it by its own name.
TEST_F(FileSetTest, ALinkedFileIsSwitchedWhereItsLinkLeads) {
  namespace fs = std::filesystem;
  fs::create_directories(folder_.path() + "/elsewhere");
  folder_.Write("elsewhere/words.rtf", "old words");
  fs::remove(base_ + "/Words.Dat");
  fs::create_symlink(folder_.path() + "/elsewhere/words.rtf", base_ + "/Words.Dat");
  {
    FileSet set(base_);
    ASSERT_TRUE(set.Add(base_ + "/Words.Dat", "new words"));
    // Cut off once the journal is in place: no other rename gets through.
    class JournalOnly : public FileOps {
      int Rename(const char* from, const char* to) override {
        if (std::string_view(to).ends_with(kSwitchJournalName)) return FileOps::Rename(from, to);
        errno = EIO;
        return -1;
      }
    } ops;
    SetFileOpsForTesting(&ops);
    EXPECT_FALSE(set.Commit());
    SetFileOpsForTesting(nullptr);
  }
  EXPECT_EQ(folder_.Read("elsewhere/words.rtf"), "old words");
  EXPECT_TRUE(FinishInterruptedSwitch(base_));
  EXPECT_EQ(folder_.Read("elsewhere/words.rtf"), "new words");
  EXPECT_TRUE(fs::is_symlink(base_ + "/Words.Dat"));
}

TEST_F(FileSetTest, AJournalFromAnotherWorkingFolderMeansTheSameFiles) {
  // A relative folder, as a program started beside Base/ gives it.
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  {
    FileSet set("Base");
    ASSERT_TRUE(set.Add("Base/Words.Dat", "new words"));
    StopAfter ops(9);  // the journal durable, no rename yet
    SetFileOpsForTesting(&ops);
    set.Commit();
    SetFileOpsForTesting(nullptr);
  }
  std::filesystem::current_path("/");
  EXPECT_TRUE(FinishInterruptedSwitch(base_));
  std::filesystem::current_path(cwd);
  EXPECT_EQ(folder_.Read("Base/Words.Dat"), "new words");
}

}  // namespace
}  // namespace besedka
