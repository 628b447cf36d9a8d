#include "server/batch_disk.h"

#include <gtest/gtest.h>

#include "engine/data_files.h"
#include "platform/file_error.h"
#include "testing/memory_disk.h"
#include "testing/text.h"

namespace besedka {
namespace {

class BatchDiskTest : public ::testing::Test {
 protected:
  BatchDiskTest() {
    below.Put(kKnowledgeBaseFile, Rows({"База", "ПРИВЕТ^Здравствуйте!;"}));
    below.Put(kStatementPoolFile, Rows({"Понимаю.", "Да."}));
  }
  // Adds `row` to the statement pool and saves it, as a learning turn does.
  void AddToPool(const char* row) {
    std::unique_ptr<RowFile> pool = disk.LoadRowFile(kStatementPoolFile);
    pool->Add(W(row));
    size_t saved = 0;
    disk.SaveRtfTogether({{kStatementPoolFile, nullptr, pool.get()}}, &saved);
    EXPECT_EQ(saved, 1u);
  }
  MemoryDisk below;
  BatchDisk disk{&below};
};

TEST_F(BatchDiskTest, SavesOfABatchAreSeenByItsLoadsAndReachTheDiskAtCommit) {
  {
    DataLock lock(&disk);
    LineList knowledge;
    disk.Load(kKnowledgeBaseFile, &knowledge);
    knowledge.AddRow(W("ПОКА^"));
    disk.SaveRtf(kKnowledgeBaseFile, knowledge);
    AddToPool("Ясно.");
  }
  {
    // A later turn of the same batch, another spelling of the same file.
    DataLock lock(&disk);
    LineList knowledge;
    disk.Load("base/words.dat", &knowledge);
    EXPECT_EQ(knowledge, Rows({"База", "ПРИВЕТ^Здравствуйте!;", "ПОКА^"}));
    std::unique_ptr<RowFile> pool = disk.LoadRowFile(kStatementPoolFile);
    EXPECT_EQ(pool->Count(), 3u);
    EXPECT_EQ(pool->Row(2), W("Ясно."));
    EXPECT_TRUE(pool->Holds(W("Ясно."), 1));
    EXPECT_TRUE(pool->Holds(W("Да."), 1));
    EXPECT_FALSE(pool->Holds(W("Понимаю."), 1));  // row 0 is never looked at
    AddToPool("Верно.");
    LineList pool_rows;
    disk.Load(kStatementPoolFile, &pool_rows);
    EXPECT_EQ(pool_rows, Rows({"Понимаю.", "Да.", "Ясно.", "Верно."}));
  }
  EXPECT_TRUE(disk.InBatch());
  EXPECT_EQ(below.Get(kKnowledgeBaseFile), Rows({"База", "ПРИВЕТ^Здравствуйте!;"}));
  EXPECT_EQ(below.Get(kStatementPoolFile), Rows({"Понимаю.", "Да."}));
  below.log().clear();

  disk.Commit();
  EXPECT_FALSE(disk.InBatch());
  // Each file once, in the order the batch first saved them.
  EXPECT_EQ(below.log(), (std::vector<std::string>{"save Base\\Words.Dat", "save Base\\W2.Dat"}));
  EXPECT_EQ(below.Get(kKnowledgeBaseFile), Rows({"База", "ПРИВЕТ^Здравствуйте!;", "ПОКА^"}));
  EXPECT_EQ(below.Get(kStatementPoolFile), Rows({"Понимаю.", "Да.", "Ясно.", "Верно."}));
}

TEST_F(BatchDiskTest, ALoadGivesTheSavedRowsWhateverTheListHeldSince) {
  DataLock lock(&disk);
  LineList knowledge;
  disk.Load(kKnowledgeBaseFile, &knowledge);
  knowledge.AddRow(W("ПОКА^"));
  disk.SaveRtf(kKnowledgeBaseFile, knowledge);
  const LineList saved = knowledge;
  // Unchanged since the save: the list holds the rows already.
  disk.Load(kKnowledgeBaseFile, &knowledge);
  EXPECT_EQ(knowledge, saved);
  // Used for another file meanwhile (a remark, the log), or changed.
  disk.Load(kStatementPoolFile, &knowledge);
  disk.Load(kKnowledgeBaseFile, &knowledge);
  EXPECT_EQ(knowledge, saved);
  knowledge.AddRow(W("НЕ СОХРАНЕНО^"));
  disk.Load(kKnowledgeBaseFile, &knowledge);
  EXPECT_EQ(knowledge, saved);
}

TEST_F(BatchDiskTest, AnUnsavedChangeToARowFileIsNotPartOfTheBatch) {
  {
    DataLock lock(&disk);
    std::unique_ptr<RowFile> pool = disk.LoadRowFile(kStatementPoolFile);
    pool->Add(W("Никогда не сохранено."));  // the turn failed before its save
  }
  {
    DataLock lock(&disk);
    EXPECT_EQ(disk.LoadRowFile(kStatementPoolFile)->Count(), 2u);
  }
  disk.Commit();
  EXPECT_EQ(below.Get(kStatementPoolFile), Rows({"Понимаю.", "Да."}));
}

TEST_F(BatchDiskTest, AFailedCommitDropsTheBatchAndTheNextBatchReadsTheDisk) {
  below.FailSaves(kStatementPoolFile);
  {
    DataLock lock(&disk);
    AddToPool("Ясно.");
    LineList knowledge;
    disk.Load(kKnowledgeBaseFile, &knowledge);
    knowledge.AddRow(W("ПОКА^"));
    disk.SaveRtf(kKnowledgeBaseFile, knowledge);
  }
  EXPECT_THROW(disk.Commit(), FileError);
  EXPECT_FALSE(disk.InBatch());
  // The pool failed first, so the knowledge base after it was not written.
  EXPECT_EQ(below.Get(kKnowledgeBaseFile), Rows({"База", "ПРИВЕТ^Здравствуйте!;"}));
  DataLock lock(&disk);
  LineList knowledge;
  disk.Load(kKnowledgeBaseFile, &knowledge);
  EXPECT_EQ(knowledge.Count(), 2u);
}

TEST_F(BatchDiskTest, OutsideABatchSavesGoStraightThrough) {
  LineList log = Rows({"запись"});
  disk.SaveRtf(kConversationLogFile, log);
  EXPECT_EQ(below.Get(kConversationLogFile), log);
  AddToPool("Ясно.");
  EXPECT_EQ(below.Get(kStatementPoolFile), Rows({"Понимаю.", "Да.", "Ясно."}));
  EXPECT_FALSE(disk.InBatch());
}

}  // namespace
}  // namespace besedka
