/*
 * Drives a ConversationHub through its public commands and checks three things after each: the
 * answer's status and body, the number of lines in the view, and the rows left on an in-memory
 * disk. The fixture fills that disk and starts a hub on it; derived fixtures only pass other
 * settings, a short view or a short idle limit. Failures are produced at the disk, by refusing a
 * file's save, removing a file or reporting saves as unconfirmed, and the tests then look at what
 * the conversation and the files kept.
 */
#include "server/conversation_hub.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "engine/data_files.h"
#include "testing/certain_answers.h"
#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/text.h"

namespace besedka {
namespace {

class HubTest : public ::testing::Test {
 protected:
  // The knowledge base goes onto the disk before the hub is made, because the hub's constructor
  // starts the engine thread that works on that disk.
  explicit HubTest(HubSettings settings = {}) {
    PutCertainAnswers(&disk, {"База", "ПРИВЕТ!^Здравствуйте!;"});
    hub = std::make_unique<ConversationHub>(&disk, &clock, &random, settings,
                                            [](const std::string&) {});
  }
  std::string Create() { return hub->Create().body.value("id", ""); }
  // A body without "lines", such as an error, counts as 0: operator[] adds a null there, and the
  // size of null is 0.
  size_t ViewLines(const std::string& id) { return hub->View(id).body["lines"].size(); }

  // The hub is declared last and so destroyed first: its destructor stops the engine while the
  // disk, clock and random source it points to still exist.
  MemoryDisk disk;
  FakeClock clock;
  Random random;
  std::unique_ptr<ConversationHub> hub;
};

TEST_F(HubTest, ATurnWhoseSaveFailsAnswersTheErrorAndLeavesTheConversationAsItWas) {
  const std::string id = Create();
  ASSERT_EQ(hub->Say(id, W("привет!")).status, 200);
  disk.FailSaves(kKnowledgeBaseFile);
  // Answers the computer's "Здравствуйте!": learned into the pool and the
  // knowledge base, whose save fails.
  const ApiAnswer failed = hub->Say(id, W("добрый день"));
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body.value("error", ""), "Cannot create file Base/Words.Dat");
  // The two lines are the first phrase and its reply; the failed turn left neither its phrase nor
  // a reply.
  EXPECT_EQ(ViewLines(id), 2u);
  EXPECT_EQ(disk.Get(kKnowledgeBaseFile), Rows({"База", "ПРИВЕТ!^Здравствуйте!;"}));

  // The conversation goes on from where it was: the same phrase now learns
  // as an answer to "Здравствуйте!".
  disk.FailSaves(kKnowledgeBaseFile, false);
  ASSERT_EQ(hub->Say(id, W("добрый день")).status, 200);
  EXPECT_EQ(ViewLines(id), 4u);
  // The two starting rows and the one just learned.
  EXPECT_EQ(disk.Get(kKnowledgeBaseFile).Count(), 3u);
}

TEST_F(HubTest, ATurnWhoseFileCannotBeReadAnswersTheErrorAndShowsNothing) {
  const std::string id = Create();
  ASSERT_EQ(hub->Say(id, W("привет!")).status, 200);
  // The first turn did without this file; only the repeated phrase needs a reply from it, so the
  // failure falls on the second turn.
  disk.Remove(kRepeatRepliesFile);
  const ApiAnswer failed = hub->Say(id, W("привет!"));  // a repeat
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body.value("error", ""), "Cannot open file Base/Povtor.Dat");
  EXPECT_EQ(ViewLines(id), 2u);
}

TEST_F(HubTest, TheExitWritesTheLogBlockOnlyOnceSavedAndEndsTheConversation) {
  const std::string id = Create();
  ASSERT_EQ(hub->Say(id, W("привет!")).status, 200);
  disk.FailSaves(kConversationLogFile);
  EXPECT_EQ(hub->End(id).status, 500);
  EXPECT_EQ(ViewLines(id), 2u);  // still open: "Выход" may be tried again
  disk.FailSaves(kConversationLogFile, false);
  EXPECT_EQ(hub->End(id).status, 200);
  EXPECT_EQ(hub->View(id).status, 404);
  const LineList log = disk.Get(kConversationLogFile);
  // Also keeps Count() - 3 below from wrapping round, as the count is unsigned.
  ASSERT_GE(log.Count(), 3u);
  EXPECT_EQ(log[log.Count() - 3], W("USER:     Привет!"));
}

TEST_F(HubTest, AThousandIdleConversationsCostLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory and shadows all of it";
#endif
  // Resident memory, in bytes.
  const auto resident = [] {
    std::ifstream statm("/proc/self/statm");
    // The first two fields of statm are the total and the resident size, both in pages, so the
    // first is read only to reach the second.
    size_t pages = 0, rss = 0;
    statm >> pages >> rss;
    return rss * static_cast<size_t>(sysconf(_SC_PAGESIZE));
  };
  const size_t before = resident();
  for (int i = 0; i < 1000; ++i) {
    const std::string id = Create();
    ASSERT_EQ(hub->Say(id, W("привет!")).status, 200);
  }
  // 10 MiB over 1000 conversations allows each about 10 KiB, its one turn included.
  EXPECT_LT(resident() - before, size_t{10} << 20);
}

// A disk whose every save is in place but not confirmed by the disk.
class UnconfirmingDisk : public MemoryDisk {
 public:
  void SaveRtf(const std::string& path, const LineList& lines) override {
    MemoryDisk::SaveRtf(path, lines);
    unconfirmed_.push_back(path);
  }
  // Moving the list out leaves it empty, so each save is reported once.
  std::vector<std::string> TakeUnconfirmedSaves() override { return std::move(unconfirmed_); }

 private:
  std::vector<std::string> unconfirmed_;
};

TEST(UnconfirmedSaveTest, TheAnswersOfItsBatchSaySoAndTheLogTellsTheFile) {
  UnconfirmingDisk disk;
  PutCertainAnswers(&disk, {"База", "ПРИВЕТ!^Здравствуйте!;"});
  FakeClock clock;
  Random random;
  std::vector<std::string> log;
  ConversationHub hub(&disk, &clock, &random, HubSettings{},
                      [&](const std::string& line) { log.push_back(line); });
  const std::string id = hub.Create().body.value("id", "");
  const ApiAnswer lookup = hub.Say(id, W("привет!"));  // answered, nothing saved
  EXPECT_FALSE(lookup.body.contains("warning"));
  const ApiAnswer learned = hub.Say(id, W("добрый день"));
  EXPECT_EQ(learned.status, 200);
  EXPECT_TRUE(learned.body.contains("warning"));
  // The log vector has no lock of its own, so it is read only after the hub has stopped.
  hub.Stop();
  bool told = false;
  for (const std::string& line : log) told = told || line.starts_with("Base/Words.Dat is saved");
  EXPECT_TRUE(told);
}

class ShortViewHubTest : public HubTest {
 protected:
  // Static, because it is called for the base class's argument, before this object's own part is
  // built.
  static HubSettings Short() {
    HubSettings settings;
    // Room for two turns of two lines each: 2, then 4; a third would make 6 and is refused.
    settings.max_view_lines = 4;
    return settings;
  }
  ShortViewHubTest() : HubTest(Short()) {}
};

TEST_F(ShortViewHubTest, ATurnThatWouldPassTheViewsLimitIsRefusedUntilThereIsRoom) {
  const std::string id = Create();
  ASSERT_EQ(hub->Say(id, W("привет!")).status, 200);
  ASSERT_EQ(hub->Say(id, W("добрый день")).status, 200);
  const LineList words = disk.Get(kKnowledgeBaseFile);
  EXPECT_EQ(hub->Say(id, W("как жизнь")).status, 409);
  EXPECT_EQ(ViewLines(id), 4u);
  // The refused turn taught the knowledge base nothing either.
  EXPECT_EQ(disk.Get(kKnowledgeBaseFile), words);
  EXPECT_EQ(hub->NewDialogue(id).status, 200);
  EXPECT_EQ(hub->Say(id, W("как жизнь")).status, 200);
}

class ShortIdleHubTest : public HubTest {
 protected:
  static HubSettings Short() {
    HubSettings settings;
    settings.idle_limit = std::chrono::milliseconds(20);
    settings.tick = std::chrono::milliseconds(5);
    return settings;
  }
  ShortIdleHubTest() : HubTest(Short()) {}
};

TEST_F(ShortIdleHubTest, AConversationLeftIdleIsDroppedWithoutALogBlock) {
  const std::string id = Create();
  ASSERT_EQ(hub->Say(id, W("привет!")).status, 200);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Each look is a use: look less often than the limit allows.
  do {
    // Five times the 20 ms limit, so the conversation can expire between two looks; the deadline
    // ends the loop if it never does.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (hub->View(id).status == 200 && std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(hub->View(id).status, 404);
  EXPECT_EQ(disk.Get(kConversationLogFile).Count(), 0u);
}

}  // namespace
}  // namespace besedka
