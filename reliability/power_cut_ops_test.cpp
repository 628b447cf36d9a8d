#include "reliability/power_cut_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "platform/file_io.h"
#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

class PowerCutOpsTest : public ::testing::Test {
 protected:
  // The files of Base/ after a save of "new" over "old" cut at `step`, for
  // each of `draws` ways the disk could have been left.
  std::set<std::map<std::string, std::string>> Outcomes(
      int64_t step, int draws, const std::string& written = "new",
      PowerCutOps::Damage damage = PowerCutOps::Damage::kPrefix) {
    std::set<std::map<std::string, std::string>> outcomes;
    std::mt19937_64 random(1);
    for (int i = 0; i < draws; ++i) {
      TempDataFolder folder;
      folder.Write("Base/Words.Dat", "old");
      PowerCutOps ops(folder.path(), step);
      SetFileOpsForTesting(&ops);
      WriteFileAtomically(folder.PathOf("Base/Words.Dat"), written);
      SetFileOpsForTesting(nullptr);
      steps_ = ops.steps();
      ops.LeaveAsAfterCut(&random, damage);
      outcomes.insert(folder.Snapshot());
    }
    return outcomes;
  }
  void TearDown() override { SetFileOpsForTesting(nullptr); }

  int64_t steps_ = 0;
};

using Files = std::map<std::string, std::string>;

TEST_F(PowerCutOpsTest, AWholeSaveSurvivesACutAfterIt) {
  EXPECT_EQ(Outcomes(-1, 20), (std::set<Files>{{{"Words.Dat", "new"}}}));
  EXPECT_EQ(steps_, 5);  // create, write, fsync, rename, fsync of the folder
}

TEST_F(PowerCutOpsTest, ARenameNotFlushedInItsFolderMayBeUndone) {
  const auto outcomes = Outcomes(4, 40);  // the folder's fsync is cut off
  EXPECT_TRUE(outcomes.count({{"Words.Dat", "new"}}));
  bool old_kept = false;
  for (const Files& files : outcomes) {
    old_kept |= files.at("Words.Dat") == "old";
    for (const auto& [name, bytes] : files) {
      // The temporary file, flushed before the rename.
      if (name != "Words.Dat") {
        EXPECT_EQ(bytes, "new") << name;
      }
    }
  }
  EXPECT_TRUE(old_kept);
}

TEST_F(PowerCutOpsTest, BytesNotFlushedSurviveAsAnyPrefixOrNotAtAll) {
  // Cut at the fsync: the temporary file may stand, holding a prefix of "new".
  std::set<std::string> temp_contents;
  for (const Files& files : Outcomes(2, 60)) {
    EXPECT_EQ(files.at("Words.Dat"), "old");
    for (const auto& [name, bytes] : files) {
      if (name != "Words.Dat") temp_contents.insert(bytes);
    }
  }
  for (const std::string& bytes : temp_contents)
    EXPECT_EQ(std::string("new").substr(0, bytes.size()), bytes);
  EXPECT_GE(temp_contents.size(), 2u);
}

TEST_F(PowerCutOpsTest, BlocksNotFlushedHoldWhatWasWrittenZeroesOrGarbage) {
  // Cut at the fsync of three blocks and a bit: each block of the temporary
  // file, as far as it reaches, is one of the three.
  const std::string written(3 * PowerCutOps::kBlockBytes + 10, 'n');
  std::set<std::string> fates;
  for (const Files& files : Outcomes(2, 40, written, PowerCutOps::Damage::kBlocks)) {
    EXPECT_EQ(files.at("Words.Dat"), "old");
    for (const auto& [name, bytes] : files) {
      if (name == "Words.Dat") continue;
      ASSERT_LE(bytes.size(), written.size());
      for (size_t at = 0; at < bytes.size(); at += PowerCutOps::kBlockBytes) {
        const std::string block = bytes.substr(at, PowerCutOps::kBlockBytes);
        const std::string as_written = written.substr(at, block.size());
        if (block == as_written) {
          fates.insert("written");
        } else if (block == std::string(block.size(), '\0')) {
          fates.insert("zeroes");
        } else {
          fates.insert("garbage");
        }
      }
    }
  }
  EXPECT_EQ(fates, (std::set<std::string>{"written", "zeroes", "garbage"}));
}

TEST_F(PowerCutOpsTest, BytesCopiedInTheKernelAreRecordedAsWritten) {
  TempDataFolder folder;
  folder.Write("Base/Words.Dat", "old words");
  folder.Write("source", "..copied..");
  const int source = open(folder.PathOf("source").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(source, 0);
  PowerCutOps ops(folder.path(), -1);
  SetFileOpsForTesting(&ops);
  bool given = false;
  const WriteResult saved = WriteFileAtomicallyInParts(
      folder.PathOf("Base/Words.Dat"),
      [&](FilePart* part) {
        if (given) return false;
        given = true;
        part->from = source;
        part->offset = 2;
        part->length = 6;
        return true;
      },
      nullptr);
  SetFileOpsForTesting(nullptr);
  close(source);
  ASSERT_EQ(saved, WriteResult::kDone);
  EXPECT_EQ(ops.copy_asked(), 6u);
  EXPECT_EQ(ops.VersionsOf("Base/Words.Dat").back(), "copied");
  std::mt19937_64 random(1);
  ops.LeaveAsAfterCut(&random);
  EXPECT_EQ(folder.Read("Base/Words.Dat"), "copied");
}

// A folder made whole under a temporary name and renamed: after a cut it
// stands under one name or the other, with all it holds, never half moved;
// once its parent is flushed, under the new name only.
TEST_F(PowerCutOpsTest, AFolderRenameNotFlushedInItsParentMayBeUndone) {
  namespace fs = std::filesystem;
  const struct {
    bool parent_flushed;
    std::set<std::string> outcomes;
  } cases[] = {
      {false, {"kept/a=old;kept/b=new;", "kept.tmp/a=old;kept.tmp/b=new;"}},
      {true, {"kept/a=old;kept/b=new;"}},
  };
  for (const auto& c : cases) {
    std::set<std::string> outcomes;
    std::mt19937_64 random(1);
    for (int i = 0; i < 40; ++i) {
      TempDataFolder folder;
      PowerCutOps ops(folder.path(), -1);
      SetFileOpsForTesting(&ops);
      ASSERT_EQ(CurrentFileOps().MakeFolder(folder.PathOf("kept.tmp").c_str(), 0700), 0);
      ASSERT_TRUE(SyncFolder(folder.path()));
      ASSERT_EQ(WriteFileAtomically(folder.PathOf("kept.tmp/a"), "old"), WriteResult::kDone);
      ASSERT_EQ(WriteFileAtomically(folder.PathOf("kept.tmp/b"), "new"), WriteResult::kDone);
      ASSERT_EQ(
          CurrentFileOps().Rename(folder.PathOf("kept.tmp").c_str(), folder.PathOf("kept").c_str()),
          0);
      if (c.parent_flushed) {
        ASSERT_TRUE(SyncFolder(folder.path()));
      }
      SetFileOpsForTesting(nullptr);
      ops.LeaveAsAfterCut(&random);
      std::set<std::string> files;
      for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().string().substr(folder.path().size() + 1);
        if (name.starts_with("Base/")) continue;
        files.insert(name + "=" + ReadBytes(entry.path().string()) + ";");
      }
      std::string outcome;
      for (const std::string& file : files) outcome += file;
      outcomes.insert(outcome);
    }
    EXPECT_EQ(outcomes, c.outcomes) << c.parent_flushed;
  }
}

}  // namespace
}  // namespace besedka
