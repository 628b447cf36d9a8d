#include "store/real_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "formats/rtf.h"
#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/folder_lock.h"
#include "store/saved_rtf.h"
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

  // What failed and on which file, for a front-end that says it in its own
  // words; also where the message names no file.
  using Kind = FileError::Kind;
  std::string text;
  const struct {
    std::function<void()> step;
    Kind kind;
    const char* path;
  } failures[] = {
      {[&] { disk.Load("Base\\Povtor.Dat", &rows); }, Kind::kCannotOpen, "Base\\Povtor.Dat"},
      {[&] { disk.Load("Base\\Nul.Dat", &rows); }, Kind::kNotReadable, "Base\\Nul.Dat"},
      {[&] { disk.LoadText("Base\\Nul.Dat", 100, &text); }, Kind::kNotReadable, "Base\\Nul.Dat"},
      {[&] { disk.LoadRowFile("Base\\Nul.Dat")->Count(); }, Kind::kNotReadable, "Base\\Nul.Dat"},
      {[&] { disk.LoadText("Base\\Nul.Dat", 1, &text); }, Kind::kTooLarge, "Base\\Nul.Dat"},
      {[&] { disk.SaveText("Nowhere\\X.Dat", rows); }, Kind::kCannotCreate, "Nowhere\\X.Dat"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.path);
    try {
      failure.step();
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.kind(), failure.kind);
      EXPECT_EQ(e.path(), failure.path);
    }
  }
}

TEST_F(RealDiskTest, RtfAfterAByteOrderMarkAndBlankLinesLoadsAsRtf) {
  RealDisk disk(dir_);
  // Ending with the NUL that only an RTF document may hold after its end.
  Write("Base/Words.Dat", std::string("\xEF\xBB\xBF\r\n {\\rtf1 a\\par b\\par}") + '\0');
  LineList rows;
  disk.Load("Base\\Words.Dat", &rows);
  EXPECT_EQ(rows, (LineList{"a", "b"}));
  std::string text;
  disk.LoadText("Base\\Words.Dat", 1000, &text);
  EXPECT_EQ(text, "a\r\nb\r\n");
}

// A UTF-8 text holding a character that Windows-1251 lacks would load with
// '?' in its place, and the next save would make that permanent: it is
// refused as a file holding a NUL byte is, and left as it is.
TEST_F(RealDiskTest, Utf8TextWithACharacterWindows1251LacksIsRefused) {
  RealDisk disk(dir_);
  const std::string cafe = "Café crème 😀\r\n";
  Write("Base/Words.Dat", "{\\rtf1 a\\par b}");
  Write("Base/W1.Dat", cafe);
  LineList rows;
  disk.Load("Base\\Words.Dat", &rows);  // the rows the disk now knows this list holds
  EXPECT_EQ(ErrorOf([&] { disk.Load("Base\\W1.Dat", &rows); }), "Failed to Load Stream");
  EXPECT_EQ(rows, (LineList{"a", "b"}));
  std::string text = "kept";
  EXPECT_EQ(ErrorOf([&] { disk.LoadText("Base\\W1.Dat", 1000, &text); }), "Failed to Load Stream");
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(Read("Base/W1.Dat"), cafe);
  // The list still holds the file it held.
  disk.Load("Base\\Words.Dat", &rows);
  EXPECT_EQ(rows, (LineList{"a", "b"}));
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

TEST_F(RealDiskTest, WithoutTheLockNothingIsChanged) {
  RealDisk disk(dir_);
  disk.SaveRtf("Base\\Words.Dat", LineList{"old"});
  const std::string old_bytes = Read("Base/Words.Dat");
  InjectLockFailureForTesting(true);
  {
    DataLock lock(&disk);
    EXPECT_FALSE(disk.DataLocked());
    EXPECT_EQ(ErrorOf([&] { disk.SaveRtf("Base\\Words.Dat", LineList{"new"}); }),
              "Cannot create file Base\\Words.Dat");
    EXPECT_EQ(ErrorOf([&] { disk.SaveText("Base\\W2.Dat", LineList{"new"}); }),
              "Cannot create file Base\\W2.Dat");
    LineList rows;
    disk.Load("Base\\Words.Dat", &rows);  // reading harms nobody
    EXPECT_EQ(rows, LineList{"old"});
  }
  InjectLockFailureForTesting(false);
  EXPECT_EQ(Read("Base/Words.Dat"), old_bytes);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/Base/W2.Dat"));
  {
    DataLock lock(&disk);
    EXPECT_TRUE(disk.DataLocked());
    disk.SaveRtf("Base\\Words.Dat", LineList{"new"});
  }
  EXPECT_NE(Read("Base/Words.Dat"), old_bytes);
}

// After the rename the new file is there: a failing flush of the folder must
// not be reported as a save that changed nothing, or a caller would do the
// change again. The save goes on, and the disk names the file as unconfirmed.
TEST_F(RealDiskTest, AFailingFlushOfTheFolderLeavesTheSaveMadeButUnconfirmed) {
  RealDisk disk(dir_);
  disk.SaveRtf("Base\\Words.Dat", LineList{"old"});
  EXPECT_TRUE(disk.TakeUnconfirmedSaves().empty());
  InjectWriteFailureForTesting(WriteStep::kFlushFolder);
  const LineList pool{"pool"};
  size_t saved = 0;
  EXPECT_EQ(ErrorOf([&] {
              disk.SaveRtf("Base\\Words.Dat", LineList{"new"});
              disk.SaveText("Base\\X.Dat", LineList{"text"});
              disk.SaveRtfTogether({{"Base\\W1.Dat", &pool}, {"Base\\W2.Dat", &pool}}, &saved);
            }),
            "");
  InjectWriteFailureForTesting(WriteStep::kNone);
  EXPECT_EQ(saved, 2u);
  EXPECT_EQ(
      disk.TakeUnconfirmedSaves(),
      (std::vector<std::string>{"Base\\Words.Dat", "Base\\X.Dat", "Base\\W1.Dat", "Base\\W2.Dat"}));
  EXPECT_TRUE(disk.TakeUnconfirmedSaves().empty());  // each is told once
  LineList rows;
  disk.Load("Base\\Words.Dat", &rows);
  EXPECT_EQ(rows, LineList{"new"});
  RealDisk fresh(dir_);
  fresh.Load("Base\\W2.Dat", &rows);
  EXPECT_EQ(rows, pool);
}

TEST_F(RealDiskTest, ASaveKeepsTheFilesModeAndOwnerAndAPrivateOneStaysPrivate) {
  const std::string file = dir_ + "/Base/Words.Dat";
  Write("Base/Words.Dat", "old\r\n");
  chmod(file.c_str(), 0640);
  // As root in another user's folder, the file stays that user's.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  }
  RealDisk disk(dir_);
  disk.SaveRtf("Base\\Words.Dat", LineList{"new"});
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
  for (bool existed : {false, true}) {
    const std::string copy = dir_ + "/copy.txt";
    if (existed) chmod(copy.c_str(), 0644);
    ASSERT_EQ(WritePrivateFileAtomically(copy, "all I said"), WriteResult::kDone);
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << existed;
  }
}

TEST_F(RealDiskTest, LeftoversAreClearedWhereverASaveMadeThem) {
  namespace fs = std::filesystem;
  const std::string leftover = "W1.Dat.tmp-Ab3xY9";
  fs::create_directories(dir_ + "/elsewhere");
  fs::create_directories(dir_ + "/D");
  fs::create_directories(dir_ + "/Base.bak-20261216-101010");
  Write("elsewhere/W1.Dat", "pool\r\n");
  fs::create_symlink(dir_ + "/elsewhere/W1.Dat", dir_ + "/Base/W1.Dat");
  // Beside a link's target and in the exchange folder others may be saving
  // right now, without our lock: only old leftovers go there.
  const std::vector<std::string> old = {"elsewhere/" + leftover, "D/Txt.Dat.tmp-Zz9Zz9",
                                        "Base.bak-20261216-101010/" + leftover};
  const std::vector<std::string> fresh = {"elsewhere/W1.Dat.tmp-New111", "D/Txt.Dat.tmp-New222"};
  for (const std::string& name : old) {
    Write(name, "half");
    const timespec long_ago[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ + "/" + name).c_str(), long_ago, 0), 0);
  }
  for (const std::string& name : fresh) Write(name, "being written");

  RealDisk disk(dir_);
  { DataLock lock(&disk); }
  for (const std::string& name : old) EXPECT_FALSE(fs::exists(dir_ + "/" + name)) << name;
  for (const std::string& name : fresh) EXPECT_TRUE(fs::exists(dir_ + "/" + name)) << name;
  EXPECT_TRUE(fs::exists(dir_ + "/elsewhere/W1.Dat"));
}

// The sweep removes this program's leftovers only, and never through a
// link: a kept copy's folder or a data file may be a link planted to make
// it delete somebody else's files.
TEST_F(RealDiskTest, TheLeftoverSweepNeverReachesThroughALink) {
  namespace fs = std::filesystem;
  fs::create_directories(dir_ + "/theirs");
  fs::create_directories(dir_ + "/elsewhere");
  Write("elsewhere/W1.Dat", "pool\r\n");
  fs::create_symlink(dir_ + "/elsewhere/W1.Dat", dir_ + "/Base/W1.Dat");
  fs::create_directory_symlink(dir_ + "/theirs", dir_ + "/Base.bak-20261216-101010");
  fs::create_directory_symlink(dir_ + "/theirs", dir_ + "/D");
  const std::vector<std::string> kept = {"theirs/Report.odt.tmp-Ab3xY9",
                                         "elsewhere/notes.txt.tmp-Ab3xY9"};
  for (const std::string& name : kept) {
    Write(name, "somebody's work");
    const timespec long_ago[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ + "/" + name).c_str(), long_ago, 0), 0);
  }
  RealDisk disk(dir_);
  { DataLock lock(&disk); }
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir_ + "/" + name)) << name;
}

// A kept copy cut off while it was made is swept; anything that is not
// plainly such a half-made folder of ours is left whole.
TEST_F(RealDiskTest, TheSweepRemovesHalfMadeKeptCopiesOnly) {
  namespace fs = std::filesystem;
  const std::string stamp = "Base.bak-20261216-101010";
  fs::create_directories(dir_ + "/theirs");
  Write("theirs/Report.odt", "somebody's work");
  const std::function<void(const std::string&)> plain_files = [&](const std::string& name) {
    fs::create_directories(dir_ + "/" + name);
    Write(name + "/Words.Dat", "half");
    Write(name + "/W1.Dat.tmp-Ab3xY9", "half");
  };
  const struct {
    std::string name;
    std::function<void(const std::string&)> make;
    bool swept;
  } cases[] = {
      {stamp + ".tmp-Ab3xY9", plain_files, true},
      {stamp + "-2.tmp-Zz9Zz9",
       [&](const std::string& n) { fs::create_directories(dir_ + "/" + n); }, true},
      {stamp + ".tmp-Link01",
       [&](const std::string& n) {
         fs::create_directory_symlink(dir_ + "/theirs", dir_ + "/" + n);
       },
       false},
      {stamp + ".tmp-Nest01",
       [&](const std::string& n) {
         plain_files(n);
         fs::create_directories(dir_ + "/" + n + "/sub");
         Write(n + "/sub/notes", "mine");
       },
       false},
      {stamp + ".tmp-Link02",
       [&](const std::string& n) {
         plain_files(n);
         fs::create_symlink(dir_ + "/theirs/Report.odt", dir_ + "/" + n + "/Report.odt");
       },
       false},
      {stamp + ".tmp-Ab3", plain_files, false},  // not a name we give
      {"Base.bak-2026.tmp-Ab3xY9", plain_files, false},
      {stamp, plain_files, false},  // a kept copy: only its leftovers go
  };
  for (const auto& c : cases) c.make(c.name);
  RealDisk disk(dir_);
  { DataLock lock(&disk); }
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(fs::symlink_status(dir_ + "/" + c.name)), !c.swept) << c.name;
  }
  EXPECT_TRUE(fs::exists(dir_ + "/" + stamp + "/Words.Dat"));
  EXPECT_FALSE(fs::exists(dir_ + "/" + stamp + "/W1.Dat.tmp-Ab3xY9"));
  EXPECT_TRUE(fs::exists(dir_ + "/" + stamp + ".tmp-Nest01/sub/notes"));
  EXPECT_TRUE(fs::exists(dir_ + "/" + stamp + ".tmp-Nest01/Words.Dat"));
  EXPECT_TRUE(fs::exists(dir_ + "/" + stamp + ".tmp-Link02/Words.Dat"));
  EXPECT_EQ(ReadBytes(dir_ + "/theirs/Report.odt"), "somebody's work");
}

// A link whose owner is not its target's is not written through: root
// saving in a user's folder must not rewrite a file the link points it at.
TEST_F(RealDiskTest, ALinkToAnotherOwnersFileIsNotWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files other owners";
  namespace fs = std::filesystem;
  constexpr uid_t kUser = 4242;
  fs::create_directories(dir_ + "/elsewhere");
  Write("elsewhere/system.conf", "root's own\n");
  const std::string link = dir_ + "/Base/Log.Tavrin";
  fs::create_symlink(dir_ + "/elsewhere/system.conf", link);
  ASSERT_EQ(lchown(link.c_str(), kUser, kUser), 0);
  RealDisk disk(dir_);
  EXPECT_THROW(disk.SaveRtf("Base\\Log.Tavrin", LineList{"planted"}), FileError);
  EXPECT_EQ(Read("elsewhere/system.conf"), "root's own\n");
  EXPECT_TRUE(fs::is_symlink(link));

  // The same link with the target's owner is written through.
  ASSERT_EQ(chown((dir_ + "/elsewhere/system.conf").c_str(), kUser, kUser), 0);
  disk.SaveRtf("Base\\Log.Tavrin", LineList{"mine"});
  EXPECT_NE(Read("elsewhere/system.conf"), "root's own\n");
  EXPECT_TRUE(fs::is_symlink(link));
}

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

// The real calls, each noted as "step NAME" with the name of the file it
// is for; the one step given fails instead, as a failing device would.
class NotingOps : public FileOps {
 public:
  NotingOps(std::string failing_step, std::string failing_name)
      : failing_(failing_step + " " + failing_name) {}
  int CreateTemp(char* path_template) override {
    const std::string name = NameOf(path_template);
    if (Fails("create", name)) return -1;
    const int fd = FileOps::CreateTemp(path_template);
    names_[fd] = name;
    return fd;
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    // One note for the writes of a file in a row.
    if (steps_.empty() || steps_.back() != "write " + names_[fd]) {
      if (Fails("write", names_[fd])) return -1;
    }
    return FileOps::Write(fd, data, size);
  }
  int Sync(int fd) override { return Fails("sync", names_[fd]) ? -1 : FileOps::Sync(fd); }
  int Close(int fd) override {
    names_.erase(fd);
    return FileOps::Close(fd);
  }
  int Rename(const char* from, const char* to) override {
    renamed_ = NameOf(to);
    return Fails("rename", renamed_) ? -1 : FileOps::Rename(from, to);
  }
  // Noted with the name of the file renamed last.
  int SyncFolder(const char* folder) override {
    return Fails("flush-folder", renamed_) ? -1 : FileOps::SyncFolder(folder);
  }

  const std::vector<std::string>& steps() const { return steps_; }

 private:
  static std::string NameOf(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.find(".tmp-"));
  }
  bool Fails(const std::string& step, const std::string& name) {
    steps_.push_back(step + " " + name);
    if (steps_.back() != failing_) return false;
    errno = ENOSPC;
    return true;
  }

  std::string failing_;
  std::map<int, std::string> names_;
  std::string renamed_;
  std::vector<std::string> steps_;
};

class SaveTogetherTest : public RealDiskTest {
 protected:
  void SetUp() override {
    RealDisk disk(dir_);
    disk.SaveRtf("Base\\W1.Dat", LineList{"old pool"});
    disk.SaveRtf("Base\\Words.Dat", LineList{"H", "old words"});
    old_pool_ = Read("Base/W1.Dat");
    old_words_ = Read("Base/Words.Dat");
  }
  void TearDown() override { SetFileOpsForTesting(nullptr); }

  // Saves the new pool and knowledge base together; the error, if any.
  std::string SaveBoth(RealDisk* disk, size_t* saved) {
    return ErrorOf([&] {
      disk->SaveRtfTogether({{"Base\\W1.Dat", &new_pool_}, {"Base\\Words.Dat", &new_words_}},
                            saved);
    });
  }
  int FilesInBase() {
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/Base")) {
      entries += entry.path().filename().string()[0] != '.';
    }
    return entries;
  }

  const LineList new_pool_{"old pool", "new"};
  const LineList new_words_{"H", "NEW.^", "old words"};
  std::string old_pool_, old_words_;
};

TEST_F(SaveTogetherTest, BothAreWrittenBeforeEitherIsWaitedForThenPutInPlaceInOrder) {
  NotingOps ops("", "");
  SetFileOpsForTesting(&ops);
  RealDisk disk(dir_);
  size_t saved = 0;
  EXPECT_EQ(SaveBoth(&disk, &saved), "");
  EXPECT_EQ(saved, 2u);
  // Each rename is made durable before the next, so that a cut never keeps
  // the knowledge base's new version without the pool's.
  EXPECT_EQ(ops.steps(), (std::vector<std::string>{
                             "create W1.Dat", "write W1.Dat", "create Words.Dat", "write Words.Dat",
                             "sync W1.Dat", "sync Words.Dat", "rename W1.Dat",
                             "flush-folder W1.Dat", "rename Words.Dat", "flush-folder Words.Dat"}));
  LineList back;
  disk.Load("Base\\W1.Dat", &back);
  EXPECT_EQ(back, new_pool_);
  disk.Load("Base\\Words.Dat", &back);
  EXPECT_EQ(back, new_words_);
}

// Whatever step fails, the files end as saving them one after the other
// would leave them: the files before the failing one saved, it and those
// after as they were, and no temporary file. A failing flush of the folder
// leaves the new file in place, unconfirmed, as a single save does, and the
// save goes on.
TEST_F(SaveTogetherTest, AFailingStepLeavesWhatSavingOneByOneWould) {
  const struct {
    const char* step;
    const char* name;
    const char* error;
    bool pool_new;
    bool words_new;
  } kCases[] = {
      {"create", "W1.Dat", "Cannot create file Base\\W1.Dat", false, false},
      {"write", "W1.Dat", "Cannot create file Base\\W1.Dat", false, false},
      {"sync", "W1.Dat", "Cannot create file Base\\W1.Dat", false, false},
      {"rename", "W1.Dat", "Cannot create file Base\\W1.Dat", false, false},
      {"flush-folder", "W1.Dat", "", true, true},
      {"create", "Words.Dat", "Cannot create file Base\\Words.Dat", true, false},
      {"write", "Words.Dat", "Cannot create file Base\\Words.Dat", true, false},
      {"sync", "Words.Dat", "Cannot create file Base\\Words.Dat", true, false},
      {"rename", "Words.Dat", "Cannot create file Base\\Words.Dat", true, false},
      {"flush-folder", "Words.Dat", "", true, true},
  };
  for (const auto& c : kCases) {
    const std::string what = std::string(c.step) + " " + c.name;
    Write("Base/W1.Dat", old_pool_);
    Write("Base/Words.Dat", old_words_);
    NotingOps ops(c.step, c.name);
    SetFileOpsForTesting(&ops);
    RealDisk disk(dir_);
    size_t saved = 9;
    EXPECT_EQ(SaveBoth(&disk, &saved), c.error) << what;
    SetFileOpsForTesting(nullptr);
    EXPECT_EQ(saved, c.words_new                                     ? 2u
                     : c.pool_new && std::string(c.name) != "W1.Dat" ? 1u
                                                                     : 0u)
        << what;
    const bool unconfirmed = std::string(c.step) == "flush-folder";
    EXPECT_EQ(disk.TakeUnconfirmedSaves(),
              unconfirmed ? std::vector<std::string>{"Base\\" + std::string(c.name)}
                          : std::vector<std::string>{})
        << what;
    EXPECT_EQ(Read("Base/W1.Dat") != old_pool_, c.pool_new) << what;
    EXPECT_EQ(Read("Base/Words.Dat") != old_words_, c.words_new) << what;
    EXPECT_EQ(FilesInBase(), 2) << what << ": a temporary file was left behind";
    // What the disk remembers follows the files, whatever failed.
    LineList back;
    disk.Load("Base\\W1.Dat", &back);
    EXPECT_EQ(back, (c.pool_new ? new_pool_ : LineList{"old pool"})) << what;
    disk.Load("Base\\Words.Dat", &back);
    EXPECT_EQ(back, (c.words_new ? new_words_ : LineList{"H", "old words"})) << what;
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
      [&] { lines.Set(1, "changed in place"); },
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
    WriteRtf(lines, &expected);
    ASSERT_EQ(Read("Base/Words.Dat"), expected) << what;
    LineList back;
    RealDisk(dir_).Load("Base\\Words.Dat", &back);
    ASSERT_EQ(back, lines) << what;
  };
  save_and_check("first save");
  const std::function<void()> edits[] = {
      [&] { lines.Add("NEW.^"); },
      [&] {  // the learning's move of an answered row to the end
        const std::string row(lines[7000]);
        lines.Delete(7000);
        lines.Add(row + "\xc4\xe0.;");
      },
      [&] { lines.Delete(0); },
      [&] { lines.Delete(lines.Count() - 1); },
      [&] { lines.Delete(lines.Count() - 2); },
      [&] {  // same length, in place
        std::string row(lines[500]);
        row[0] = 'X';
        lines.Set(500, row);
      },
      [&] {  // ... in the last bytes
        std::string row(lines[600]);
        row.back() = ':';
        lines.Set(600, row);
      },
      [&] {
        const std::string a(lines[700]), b(lines[701]);
        lines.Set(700, b);
        lines.Set(701, a);
      },
      [&] { lines.Set(19990, std::string(lines[19990]) + "!"); },
      [&] { lines.Insert(3, "INSERTED.^"); },
      [&] {
        lines.Delete(10);
        lines.Delete(10);
        lines.Add("TWO DELETED.^");
      },
      [&] { lines.Truncate(100); },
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

// Files whose rows fill one block, one block and a row, a few blocks and
// part of one, or a single row, each larger than a part so that saves reuse
// their bytes; changes at the first and last rows of the file and of a block.
TEST_F(RealDiskCacheTest, SavesWithChangesAtTheEdgesOfBlocksWriteTheRowsDocument) {
  constexpr size_t kBlock = SavedRtf::kBlockRows;
  for (size_t count : {size_t{1}, kBlock, kBlock + 1, 3 * kBlock + 5}) {
    SCOPED_TRACE(std::to_string(count) + " rows");
    RealDisk disk(dir_);
    LineList lines;
    const size_t row_size = (300 << 10) / count;
    for (size_t i = 0; i < count; ++i) {
      lines.Add(std::to_string(i) +
                std::string(row_size,
                            "\xe0"
                            "a{\\"[i % 4]) +
                ".^");
    }
    int saves = 0;
    auto save_and_check = [&](const std::string& what) {
      SCOPED_TRACE(what + " (save " + std::to_string(++saves) + ")");
      disk.SaveRtf("Base\\Words.Dat", lines);
      std::string expected;
      WriteRtf(lines, &expected);
      ASSERT_TRUE(Read("Base/Words.Dat") == expected);
      LineList back;
      RealDisk(dir_).Load("Base\\Words.Dat", &back);
      ASSERT_TRUE(back == lines);
    };
    save_and_check("first save");
    const std::function<void(size_t)> edits[] = {
        [&](size_t k) {  // moved to the end
          const std::string row(lines[k]);
          lines.Delete(k);
          lines.Add(row + "\xc4\xe0.;");
        },
        [&](size_t k) {  // moved to the end, and a row added
          const std::string row(lines[k]);
          lines.Delete(k);
          lines.Add(row + "\xcd\xe5\xf2.;");
          lines.Add("ADDED " + std::to_string(k) + ".^");
        },
        [&](size_t) { lines.Add("ADDED.^"); },
        [&](size_t k) {  // changed in place
          std::string row(lines[k]);
          row[row.size() / 2] ^= 1;
          lines.Set(k, row);
        },
        [&](size_t k) { lines.Delete(k); },
    };
    for (size_t k : {size_t{0}, kBlock - 1, kBlock, 2 * kBlock, SIZE_MAX}) {
      for (size_t e = 0; e < std::size(edits); ++e) {
        if (lines.Empty()) lines.Add("ONE AGAIN.^");
        const size_t at = std::min(k, lines.Count() - 1);
        if (k != SIZE_MAX && k >= lines.Count()) continue;
        edits[e](at);
        save_and_check("edit " + std::to_string(e) + " at " + std::to_string(at));
      }
    }
  }
}

}  // namespace
}  // namespace besedka

namespace besedka {
namespace {

// The fingerprint saves once knew rows by: unkeyed, so anyone can make two
// rows that it takes for one.
uint64_t UnkeyedFingerprint(std::string_view row) {
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ row.size();
  size_t i = 0;
  for (; i + 8 <= row.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, row.data() + i, 8);
    h = (h ^ word) * 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 31;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, row.data() + i, row.size() - i);
  h = (h ^ tail) * 0x94d049bb133111ebULL;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 33);
}

// Another row of the same size that fingerprint cannot tell from `row` (16
// bytes or more): the top bit of byte 7 changes the state after the first
// eight bytes by a fixed difference (the multiply keeps a top-bit change as
// it is, the shift adds bit 32), which bytes 12 and 15 then cancel.
std::string Twin(std::string row) {
  row[7] ^= '\x80';
  row[12] ^= '\x01';
  row[15] ^= '\x80';
  return row;
}

const std::string kRowA = "FIRST ROW OF THE FILE.^";
const std::string kRowX = "QUESTION ABOUT SOMETHING.^Yes.;";
const std::string kRowZ = "A ROW TO BE DELETED.^";
const std::string kRowB = "LAST ROW OF THE FILE.^";

TEST(SavedRtfTest, TheTwinsShareTheUnkeyedFingerprint) {
  for (const std::string& row : {kRowA, kRowX, kRowB}) {
    ASSERT_NE(Twin(row), row);
    EXPECT_EQ(UnkeyedFingerprint(Twin(row)), UnkeyedFingerprint(row)) << row;
  }
}

// Rows that make up whole blocks of the file before and between the rows
// a case is about.
std::vector<std::string> Filler(const char* name, size_t count) {
  std::vector<std::string> rows;
  for (size_t i = 0; i < count; ++i) rows.push_back(name + std::to_string(i) + ".^");
  return rows;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> rows;
  for (const auto& part : parts) rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

// A save reuses the old bytes only of rows that are the same, whatever rows
// were made to look alike: each case has a block that a fingerprint blind to
// the twins would take for the new rows in its place.
TEST(SavedRtfTest, PlansReuseNoRowForItsTwin) {
  constexpr size_t kBlock = SavedRtf::kBlockRows;
  const auto first = Filler("FIRST ", kBlock);
  const auto before = Filler("BEFORE ", kBlock - 1);
  const auto after = Filler("AFTER ", kBlock - 1);
  const struct {
    const char* name;
    std::vector<std::string> saved, now;
    size_t kept, between, shifted;
  } cases[] = {
      {"a row changed to its twin", Joined({first, {kRowA, kRowX, kRowB}}),
       Joined({first, {kRowA, Twin(kRowX), kRowB}}), kBlock, 0, 0},
      {"the first of two twins moved to the end, the last row of its block",
       Joined({first, before, {kRowX}, {Twin(kRowX)}, after, {kRowB}}),
       Joined({first, before, {Twin(kRowX)}, after, {kRowB}, {kRowX + "Da.;"}}), kBlock, kBlock - 1,
       kBlock + 1},
      {"a row deleted and the first of the next block changed to its twin",
       Joined({first, {kRowZ}, before, {kRowX}, after}),
       Joined({first, before, {Twin(kRowX)}, after}), kBlock, 0, 0},
      {"the same rows", Joined({first, {kRowA, Twin(kRowX), kRowB}}),
       Joined({first, {kRowA, Twin(kRowX), kRowB}}), kBlock + 3, 0, 0},
  };
  for (const auto& c : cases) {
    SavedRtf image;
    image.Reset(LineList(c.saved), std::vector<uint64_t>(c.saved.size(), 1));
    const SavedRtf::Plan plan = image.PlanSave(LineList(c.now));
    EXPECT_EQ(plan.kept, c.kept) << c.name;
    EXPECT_EQ(plan.between, c.between) << c.name;
    EXPECT_EQ(plan.shifted, c.shifted) << c.name;
  }
}

// Every byte of a row, at any length, is part of what the save knows it by.
TEST(SavedRtfTest, PlansTellRowsThatDifferInAnyOneByte) {
  for (size_t size = 1; size <= 64; ++size) {
    std::string row(size, 'a');
    for (size_t i = 0; i < size; ++i) row[i] = static_cast<char>('a' + i % 26);
    SavedRtf image;
    image.Reset({row}, {1});
    ASSERT_EQ(image.PlanSave({row}).kept, 1u) << size;
    for (size_t at = 0; at < size; ++at) {
      for (char flip : {'\x01', '\x80'}) {
        std::string other = row;
        other[at] ^= flip;
        ASSERT_EQ(image.PlanSave({other}).kept, 0u) << size << " " << at;
      }
    }
  }
}

TEST_F(RealDiskCacheTest, ASaveWritesEachOfTwoTwinRowsAsItIs) {
  LineList base;
  for (int i = 0; i < 20000; ++i) {  // more than a part: the save reuses bytes
    char row[64];
    std::snprintf(row, sizeof row, "QUESTION NUMBER %05d ABOUT IT.^Answer.;", i);
    base.Add(row);
  }
  base.Set(5001, Twin(std::string(base[5000])));
  const struct {
    const char* name;
    std::function<void(LineList*)> edit;
  } edits[] = {
      {"the first of the twins moved to the end",
       [](LineList* lines) {
         const std::string row((*lines)[5000]);
         lines->Delete(5000);
         lines->Add(row + "Da.;");
       }},
      {"a row changed to its twin",
       [](LineList* lines) { lines->Set(7000, Twin(std::string((*lines)[7000]))); }},
      {"a row deleted and a later one changed to its twin",
       [](LineList* lines) {
         lines->Delete(100);
         lines->Set(6999, Twin(std::string((*lines)[6999])));
       }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    RealDisk disk(dir_);
    LineList lines = base;
    disk.SaveRtf("Base\\Words.Dat", lines);
    e.edit(&lines);
    disk.SaveRtf("Base\\Words.Dat", lines);
    std::string expected;
    WriteRtf(lines, &expected);
    EXPECT_TRUE(Read("Base/Words.Dat") == expected);
    LineList back;
    RealDisk(dir_).Load("Base\\Words.Dat", &back);
    EXPECT_TRUE(back == lines);
  }
}

}  // namespace
}  // namespace besedka
