// merge, backup and restore, run as a user runs them.
#include <cerrno>
#include <functional>

#include "cli/data/backup_text.h"
#include "cli/data/data_care_fixture.h"
#include "cli/data/data_command.h"
#include "cli/data/keep_old_files.h"
#include "platform/file_ops.h"
#include "store/kept_copy.h"

namespace besedka {
namespace {

// The question ПРИВЕТ! stands in rows 1 and 3. A merge looks questions up by their first row, so
// new answers for it go to row 1 and row 3 must come out unchanged.
const std::vector<std::string> kOurs = {
    "Наша база",
    "ПРИВЕТ!^Привет!;",
    "ЧТО?^",
    "ПРИВЕТ!^Второй ряд.;",
};

// Row 0 is taken as the header and not counted as read, which leaves 6 rows here. With the three
// rows of W1.Dat and the one of W2.Dat, the report says it read 10.
const std::vector<std::string> kTheirs = {
    "Их база",
    "ПРИВЕТ!^Привет!;Добрый день!;Привет!;",  // shared: one answer is new
    "НОВОЕ.^Ответ.;",                         // new
    "без крышки",                             // breaks the form: skipped
    "НОВОЕ.^Ещё.;Ответ.;",                    // theirs twice: joins the new row
    "ЧТО?^Вот.;",                             // shared, here without answers
    "ПУСТО.^",                                // new, without answers
};

// Rows already here keep their numbers and new questions go to the end, so НОВОЕ. becomes row 4
// and ПУСТО. row 5. Row 4 holds Ответ. once, although their second НОВОЕ. row brings it again.
const std::vector<std::string> kMerged = {
    "Наша база",           "ПРИВЕТ!^Привет!;Добрый день!;",
    "ЧТО?^Вот.;",          "ПРИВЕТ!^Второй ряд.;",
    "НОВОЕ.^Ответ.;Ещё.;", "ПУСТО.^",
};

class MergeTest : public DataCareTest {
 protected:
  // The base fixture is set up first because Put writes below its folder. "Base" is the
  // installation that merges and "other" the one merged in; a test that needs another start
  // overwrites single files.
  void SetUp() override {
    DataCareTest::SetUp();
    Put("Base/Words.Dat", kOurs);
    Put("Base/W1.Dat", {"Хороший вопрос.", "А вы?"});
    // With false the file is plain text instead of RTF, so its bytes can be written out in the
    // test that checks it was left alone.
    Put("Base/W2.Dat", {"Понимаю."}, false);
    Put("other/Base/Words.Dat", kTheirs);
    // One row is already ours and the new one comes twice. MergePool enters each row it adds into
    // its table, so the second copy is found there and W1.Dat grows by one row only.
    Put("other/Base/W1.Dat", {"А вы?", "Новый вопрос?", "Новый вопрос?"});
    Put("other/Base/W2.Dat", {"Понимаю."});
  }
};

// The report follows their rows in order, the knowledge base first and then the pools. The 3 rows
// are НОВОЕ., ПУСТО. and the one in W1.Dat; the 3 answers are Добрый день!, Ещё. and Вот.; the
// skipped row still counts among the 10 read.
TEST_F(MergeTest, AddsTheNewRowsAndAnswersInTheOthersOrder) {
  const Result run = Data({"merge", "other"});
  ASSERT_EQ(run.status, 0) << run.err;
  // A merge that saved something ends its output with a line about the kept old files. It is taken
  // out here, so the rest can be compared as a whole.
  EXPECT_EQ(WithoutKeptLine(run.out),
            "Words.Dat row 1 (ПРИВЕТ!) answer added: Добрый день!\n"
            "Words.Dat row 4 added: НОВОЕ.^Ответ.;\n"
            "skipped the other's row 3 (it breaks the form): без крышки\n"
            "Words.Dat row 4 (НОВОЕ.) answer added: Ещё.\n"
            "Words.Dat row 2 (ЧТО?) answer added: Вот.\n"
            "Words.Dat row 5 added: ПУСТО.^\n"
            "W1.Dat row 2 added: Новый вопрос?\n"
            "Added 3 rows and 3 answers, reading 10 rows; skipped 1 bad row\n");
  EXPECT_EQ(Rows("Base/Words.Dat"), kMerged);
  EXPECT_EQ(Rows("Base/W1.Dat"),
            (std::vector<std::string>{"Хороший вопрос.", "А вы?", "Новый вопрос?"}));
  // Nothing new for W2.Dat: it is not even written again.
  EXPECT_EQ(ReadBytes(dir_ / "Base/W2.Dat"), "\xcf\xee\xed\xe8\xec\xe0\xfe.\r\n");

  // A second merge finds nothing new and writes nothing.
  const auto before = Snapshot(dir_ / "Base");
  // The broken row is reported again, since it is still in their file. The run succeeds all the
  // same: the merge fails only when every row considered was skipped and nothing was added, and
  // here 1 of 6 was skipped.
  const Result again = Data({"merge", "other"});
  // The output is compared without WithoutKeptLine: when no file changed, no old files are kept
  // and no such line is printed.
  EXPECT_EQ(again.out,
            "skipped the other's row 3 (it breaks the form): без крышки\n"
            "Added 0 rows and 0 answers, reading 10 rows; skipped 1 bad row\n");
  EXPECT_EQ(Snapshot(dir_ / "Base"), before);
}

TEST_F(MergeTest, AFileThatCannotBeWrittenLeavesEveryFileAsItWas) {
  // Words.Dat comes first and could be written; W1.Dat, made read-only,
  // cannot: the merge then changes neither.
  std::filesystem::permissions(dir_ / "Base/W1.Dat", std::filesystem::perms::owner_read);
  // Taken after the permissions are changed and before the merge, so it holds the state that the
  // failed run has to leave behind.
  const auto before = Snapshot(dir_ / "Base");
  const Result run = Data({"merge", "other"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("nothing was changed"), std::string::npos) << run.err;
  EXPECT_EQ(Snapshot(dir_ / "Base"), before);
}

// The backup is made from inside "other", so "../theirs.txt" lands in the test's own folder, where
// the merge names it without a path.
TEST_F(MergeTest, TakesTheOtherInEveryForm) {
  // Its Base folder, a backup of it, its knowledge base alone.
  ASSERT_EQ(Data({"backup", "../theirs.txt"}, "other").status, 0);
  // `pools` tells whether the form carries W1.Dat and W2.Dat. A knowledge base alone does not, and
  // our pools then stay as they are.
  const struct {
    std::string other;
    bool pools;
  } forms[] = {{"other/Base", true}, {"theirs.txt", true}, {"other/Base/Words.Dat", false}};
  const auto start = Snapshot(dir_ / "Base");
  for (const auto& form : forms) {
    // Our files are put back before each form. Without this the second form would find everything
    // already merged, and the check against kMerged would pass on the work of the first.
    for (const auto& [name, bytes] : start) std::ofstream(dir_ / "Base" / name) << bytes;
    const Result run = Data({"merge", form.other});
    ASSERT_EQ(run.status, 0) << form.other << run.err;
    EXPECT_EQ(Rows("Base/Words.Dat"), kMerged) << form.other;
    // Two rows are ours and one is new: 3 when the form brings the pools, 2 when it does not.
    EXPECT_EQ(Rows("Base/W1.Dat").size(), form.pools ? 3u : 2u) << form.other;
  }
}

// "-": the backup to standard output, the other from standard input.
TEST_F(MergeTest, TakesTheOtherFromAPipe) {
  const Result backup = Data({"backup", "-"}, "other");
  ASSERT_EQ(backup.status, 0) << backup.err;
  // Standard output carries the backup itself, so the message goes to standard error. The 11 rows
  // are 7 of Words.Dat, header included, 3 of W1.Dat and 1 of W2.Dat.
  EXPECT_EQ(backup.err, "Saved 3 files (11 rows) to standard output\n");
  EXPECT_FALSE(fs::exists(dir_ / "other" / "-"));
  const std::string words = ReadBytes(dir_ / "other/Base/Words.Dat");
  const auto start = Snapshot(dir_ / "Base");
  // The first input is recognised as a backup; the second is the bare bytes of Words.Dat and is
  // decoded as a row list. The second brings no pools, so only Words.Dat is compared.
  for (const std::string& input : {backup.out, words}) {
    for (const auto& [name, bytes] : start) std::ofstream(dir_ / "Base" / name) << bytes;
    const Result run = Data({"merge", "-"}, "", input);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Rows("Base/Words.Dat"), kMerged);
  }
}

TEST_F(MergeTest, AnEmptyBaseTakesTheOthersHeaderFirst) {
  Put("Base/Words.Dat", {});
  ASSERT_EQ(Data({"merge", "other"}).status, 0);
  const std::vector<std::string> rows = Rows("Base/Words.Dat");
  // Their header and four questions: ПРИВЕТ!, НОВОЕ., ЧТО? and ПУСТО. The broken row is skipped
  // and the second НОВОЕ. row joins the first.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "Их база");  // so that no learned row becomes the header
  // The doubled Привет! stays, because a question that is new here is added as a whole row.
  // Answers are compared only when they join a row that already exists.
  EXPECT_EQ(rows[1], "ПРИВЕТ!^Привет!;Добрый день!;Привет!;");
}

TEST_F(MergeTest, RefusesAnOtherItCannotReadAndChangesNothing) {
  // The length is given because a string built from the literal alone would end at the NUL byte,
  // and the file would then be readable text.
  std::ofstream(dir_ / "nul.dat", std::ios::binary) << std::string("a\0b", 3);
  std::ofstream(dir_ / "cut.txt") << "=== Base/Words.Dat ===\nheader\nQ.^A.;\n";
  std::ofstream(dir_ / "emoji.txt") << "=== Base/Words.Dat ===\nheader\nQ.^😀;\n=== end ===\n";
  // A complete backup, closed by its end line, but with pools only. A merge needs the knowledge
  // base, so this is refused although each part of it can be read.
  std::ofstream(dir_ / "pools.txt") << "=== Base/W1.Dat ===\nX?\n=== end ===\n";
  fs::create_directory(dir_ / "nothing");
  const struct {
    std::string other;
    std::string err;
  } cases[] = {
      {"missing", "missing does not exist"},
      {"nothing", "nothing holds neither a Base folder nor a Words.Dat"},
      {"nul.dat", "nul.dat is neither RTF nor text"},
      {"cut.txt", "no closing \"=== end ===\""},
      {"emoji.txt", "line 3: 😀 (U+1F600)"},
      {"pools.txt", "pools.txt holds no section Base/Words.Dat"},
  };
  // The whole folder is compared, not just Base/, so a kept copy or a temporary file left beside
  // it would also fail the test.
  const auto before = Snapshot(dir_);
  for (const auto& c : cases) {
    const Result run = Data({"merge", c.other});
    EXPECT_EQ(run.status, 1) << c.other;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  EXPECT_EQ(Snapshot(dir_), before);
}

class BackupTest : public DataCareTest {
 protected:
  // The rows are ones a backup could confuse with its own form: one equal to the closing line, an
  // empty last row, and one made of RTF's special characters. Log.Tavrin has no rows at all, and
  // D/Txt.Dat lies outside Base/. Together they make 4 files and 6 rows.
  void SetUp() override {
    DataCareTest::SetUp();
    Put("Base/Words.Dat", {"Заголовок", "ПРИВЕТ.^Привет!;", "=== end ===", ""});
    Put("Base/W1.Dat", {"\\ { } ^ ;"}, false);
    Put("Base/Log.Tavrin", {});
    Put("D/Txt.Dat", {"Привет!"}, false);
  }
};

TEST_F(BackupTest, RestoresEveryFileAsItWas) {
  const Result backup = Data({"backup", "b.txt"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_EQ(backup.out, "Saved 4 files (6 rows) to b.txt\n");
  const std::string text = ReadBytes(dir_ / "b.txt");
  // The row that looks like the closing line is written with a backslash before it, and the empty
  // last row is a line of its own. Each heading names the form of the file, so that restore can
  // write RTF or text again.
  EXPECT_NE(text.find("=== Base/Words.Dat (RTF) ===\nЗаголовок\nПРИВЕТ.^Привет!;\n\\=== end ===\n\n"
                      "=== Base/W1.Dat (text) ===\n"),
            std::string::npos)
      << text;

  // Into a new folder, which it makes: the same files, rows and forms.
  const Result restore = Data({"--dir", "new/folder", "restore", "b.txt"});
  ASSERT_EQ(restore.status, 0) << restore.err;
  std::map<std::string, std::string> original;
  for (const char* name : {"Base/Words.Dat", "Base/W1.Dat", "Base/Log.Tavrin", "D/Txt.Dat"}) {
    original[name] = ReadBytes(dir_ / name);
  }
  // Bytes are compared, so a file restored with the right rows in the wrong form would fail, as
  // would an additional file in the new folder.
  EXPECT_EQ(Snapshot(dir_ / "new/folder"), original);

  // A backup file is replaced only when asked to. It holds everything the
  // user ever said: only its owner may read it, made anew or replaced.
  EXPECT_EQ(fs::status(dir_ / "b.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  const Result again = Data({"backup", "b.txt"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "besedka-data: b.txt exists; give --force to replace it\n");
  // The mode is widened first; otherwise the check below could not tell a backup that sets the
  // mode from one that merely leaves it alone.
  fs::permissions(dir_ / "b.txt", fs::perms::others_read, fs::perm_options::add);
  EXPECT_EQ(Data({"backup", "--force", "b.txt"}).status, 0);
  EXPECT_EQ(fs::status(dir_ / "b.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

// A killed backup leaves its temporary file, all the user's rows in it; the
// next backup beside it removes those of its own name, and no others.
TEST_F(BackupTest, ABackupRemovesTheLeftoversOfAKilledOne) {
  // The two leftovers differ only in the name before ".tmp-", which is what decides whose they
  // are.
  Put("b.txt.tmp-Ab3xY9", {"all I ever said"}, false);
  Put("c.txt.tmp-Ab3xY9", {"another file's"}, false);
  const Result backup = Data({"backup", "b.txt"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_FALSE(fs::exists(dir_ / "b.txt.tmp-Ab3xY9"));
  EXPECT_TRUE(fs::exists(dir_ / "c.txt.tmp-Ab3xY9"));
}

// A restore killed while it kept the old files left a half-made copy: the
// next one removes it and keeps its own, whole.
TEST_F(BackupTest, AHalfMadeKeptCopyOfAKilledRestoreGoes) {
  ASSERT_EQ(Data({"backup", "b.txt"}).status, 0);
  Put("Base.bak-20261216-101010.tmp-Ab3xY9/Words.Dat", {"Заголовок"});
  const auto old_base = Snapshot(dir_ / "Base");
  const Result run = Data({"restore", "--force", "b.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // The half-made folder begins with "Base.bak-" as well, so finding exactly one such folder
    // shows both that it was removed and that the new copy was made.
    if (entry.path().filename().string().starts_with("Base.bak-")) kept.push_back(entry.path());
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(KeptFiles(kept[0]), old_base);
}

TEST_F(BackupTest, ADataFileThatCannotBeReadFailsTheBackup) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* why;
  } cases[] = {
      {"a link to nothing", [](const fs::path& p) { fs::create_symlink("gone.Dat", p); },
       "a link to nothing"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Clears what the case before put there. remove_all removes a link itself, not its target, and
    // does nothing when the path does not exist.
    fs::remove_all(dir_ / "Base/W2.Dat");
    test.make(dir_ / "Base/W2.Dat");
    const Result run = Data({"backup", "b.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("besedka-data: Base/W2.Dat is not a file that can be read (") +
                           test.why + "); no backup was made\n");
    EXPECT_FALSE(fs::exists(dir_ / "b.txt"));
  }
}

TEST_F(BackupTest, RestoreOverDataNeedsForceAndKeepsTheOldFiles) {
  ASSERT_EQ(Data({"backup", "b.txt"}).status, 0);
  // A hand edit of the backup, with CR LF as a Windows editor saves it.
  std::string text = ReadBytes(dir_ / "b.txt");
  const std::string learned = "ПРИВЕТ.^Привет!;";
  // The sizes are in bytes, as std::string counts them, so the Cyrillic letters need no special
  // care.
  text.replace(text.find(learned), learned.size(), "ПРИВЕТ.^Здравствуй!;");
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ofstream(dir_ / "edited.txt", std::ios::binary) << crlf;

  // Changed after the backup was made, so the restored rows, the kept old rows and the edited
  // backup all differ and cannot be mistaken for one another.
  Put("Base/Words.Dat", {"Заголовок", "НОВОЕ.^Выучено после.;"});
  Put("Base/Extra.Dat", {"mine"});
  const auto old_base = Snapshot(dir_ / "Base");
  const auto old_all = Snapshot(dir_);
  // The 4 files of the refusal are Words.Dat, W1.Dat, the empty Log.Tavrin and Extra.Dat;
  // D/Txt.Dat is not in Base/ and is not counted.
  const Result refused = Data({"restore", "edited.txt"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(
      refused.err.find("Base already holds data (4 files); nothing was changed. Give --force"),
      std::string::npos)
      << refused.err;
  EXPECT_EQ(Snapshot(dir_), old_all);

  const Result run = Data({"restore", "--force", "edited.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The rows carry no CR from the edited file, and the escaped closing line is a plain row again.
  EXPECT_EQ(Rows("Base/Words.Dat"),
            (std::vector<std::string>{"Заголовок", "ПРИВЕТ.^Здравствуй!;", "=== end ===", ""}));
  EXPECT_EQ(Rows("Base/Extra.Dat"), std::vector<std::string>{"mine"});
  EXPECT_NE(run.out.find("Left as it was: Base/Extra.Dat (not in the backup)"), std::string::npos);
  // The old files, byte for byte, in a folder beside Base/.
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename().string().starts_with("Base.bak-")) kept.push_back(entry.path());
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(KeptFiles(kept[0]), old_base);
  EXPECT_NE(run.out.find("The old files of Base are kept in " + kept[0].filename().string()),
            std::string::npos)
      << run.out;
  // And the old exchange file beside the new one.
  size_t exchange_copies = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "D")) {
    exchange_copies += entry.path().filename().string().starts_with("Txt.Dat.bak-");
  }
  EXPECT_EQ(exchange_copies, 1u);
}

// A step of the kept copy that fails leaves nothing looking like a kept
// copy, and Base/ as it was.
class FailingKeepOps : public FileOps {
 public:
  enum class Step { kMakeFolder, kWrite, kFlushCopy, kRenameCopy };
  // `skip` is how many calls of `step` go through before one fails: 0 fails the first, 1 the
  // second.
  FailingKeepOps(Step step, int skip) : step_(step), skip_(skip) {}
  int MakeFolder(const char* path, mode_t mode) override {
    return Fails(Step::kMakeFolder) ? -1 : FileOps::MakeFolder(path, mode);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    return Fails(Step::kWrite) ? -1 : FileOps::Write(fd, data, size);
  }
  // The name is tested before Fails, which counts its calls: flushing any other folder must
  // neither fail nor use up the count. Rename does the same.
  int SyncFolder(const char* folder) override {
    return IsHalfMade(folder) && Fails(Step::kFlushCopy) ? -1 : FileOps::SyncFolder(folder);
  }
  int Rename(const char* from, const char* to) override {
    return IsHalfMade(from) && Fails(Step::kRenameCopy) ? -1 : FileOps::Rename(from, to);
  }

 private:
  static bool IsHalfMade(const char* path) {
    return IsHalfMadeKeptFolderName(fs::path(path).filename().string());
  }
  // Only calls of the chosen step count down. With skip 1 the first call takes skip_ to 0 and
  // passes, the second fails and leaves -1, and later ones pass again, so one call fails and any
  // cleaning up after it can work. errno is set because callers of file operations look there for
  // the cause.
  bool Fails(Step step) {
    if (step != step_ || skip_-- != 0) return false;
    errno = EIO;
    return true;
  }
  Step step_;
  int skip_;
};

TEST_F(BackupTest, AKeptCopyThatFailsHalfWayLeavesNothingLookingKept) {
  using Step = FailingKeepOps::Step;
  const struct {
    Step step;
    int skip;
  } cases[] = {{Step::kMakeFolder, 0},
               {Step::kWrite, 0},
               {Step::kWrite, 1},
               {Step::kFlushCopy, 0},
               {Step::kRenameCopy, 0}};
  const auto before = Snapshot(dir_);
  // The request names the command line for the note and every file of the data folder, so the copy
  // covers all of Base/.
  const KeepRequest every_file = {"besedka-data restore x",
                                  DataFolder::At(dir_.string()).FileNames()};
  for (const auto& c : cases) {
    FailingKeepOps ops(c.step, c.skip);
    // The replacement is global and points to a local object, so it has to be taken back before
    // the round ends. EXPECT_THROW does not leave the test when it fails, so the reset below is
    // reached either way.
    SetFileOpsForTesting(&ops);
    EXPECT_THROW(KeepOldFiles(DataFolder::At(dir_.string()), "; nothing was restored", every_file),
                 Failure)
        << static_cast<int>(c.step) << " " << c.skip;
    SetFileOpsForTesting(nullptr);
    EXPECT_EQ(Snapshot(dir_), before) << static_cast<int>(c.step) << " " << c.skip;
  }
  // And a whole one is made when nothing fails, with its note.
  auto kept = Snapshot(KeepOldFiles(DataFolder::At(dir_.string()), "", every_file));
  // Were the note missing, the lookup would give an empty string and the comparison would fail.
  // The note is then erased, as the rest must equal Base/ exactly.
  EXPECT_EQ(kept[std::string(kKeptNoteName)], "besedka-data restore x\n");
  kept.erase(std::string(kKeptNoteName));
  EXPECT_EQ(kept, Snapshot(dir_ / "Base"));
}

TEST_F(BackupTest, RestoreRefusesABackupItCannotTakeWhole) {
  std::ofstream(dir_ / "cut.txt") << "=== Base/Words.Dat ===\nheader\n";
  std::ofstream(dir_ / "emoji.txt") << "=== Base/Words.Dat ===\nheader 😀\n=== end ===\n";
  std::ofstream(dir_ / "outside.txt") << "=== Base/../../x ===\n=== end ===\n";
  const struct {
    std::string file;
    std::string err;
  } cases[] = {
      {"cut.txt", "no closing \"=== end ===\""},
      {"emoji.txt", "Windows-1251 cannot hold these characters"},
      {"outside.txt", "names Base/../../x, not a file"},
      {"missing.txt", "missing.txt does not exist"},
  };
  const auto before = Snapshot(dir_);
  for (const auto& c : cases) {
    // Base/ holds data, so without --force each run could be refused for that reason and the fault
    // in the file would not be what is tested.
    const Result run = Data({"restore", "--force", c.file});
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  // Even with --force nothing is replaced and no kept copy is left: the file is refused as a
  // whole, although cut.txt begins with a readable section.
  EXPECT_EQ(Snapshot(dir_), before);
}

}  // namespace
}  // namespace besedka
