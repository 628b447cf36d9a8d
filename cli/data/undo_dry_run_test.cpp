// The slips a user makes with the changing commands, tried as a user makes
// them, and shown to cost nothing: every change is kept and undone byte for
// byte, a dry run touches no file, an option a command does not take is a
// usage error, and the surprises that would wipe data are refused.
#include "cli/data/data_care_fixture.h"
#include "cli/data/keep_old_files.h"

namespace besedka {
namespace {

const std::vector<std::string> kKnowledge = {
    "Заголовок",                    // 0
    "ПРИВЕТ!^Привет!;",             // 1
    "КАК ДЕЛА?^Хорошо.;Отлично.;",  // 2
    "ЧТО?^",                        // 3
    "ПРИВЕТ!^Здравствуй!;",         // 4: folded by tidy
    "ПОКА.^До встречи.;",           // 5
    "ГДЕ?^",                        // 6
    "КТО?^Я.;",                     // 7
    "ЗАЧЕМ?^Так.;",                 // 8
    "ДА.^Да.;",                     // 9
};

// Each command that changes files, as a user gives it here.
struct Change {
  const char* name;
  std::vector<std::string> args;
  std::string input = "";  // its standard input
};

const Change kChanges[] = {
    {"import", {"import", "new.txt", "Base/Words.Dat"}},
    {"import from a pipe", {"import", "-", "Base/W2.Dat"}, "Один.\nДва.\n"},
    {"merge", {"merge", "other"}},
    {"teach", {"teach", "talk.txt"}},
    {"tidy", {"tidy"}},
    {"tidy --repair", {"tidy", "--repair"}},
    {"forget-answer", {"forget-answer", "2", "Хорошо."}},
    {"forget-row", {"forget-row", "5"}},
    {"forget-row, several", {"forget-row", "5", "7", "9"}},
    {"forget-row of a pool", {"forget-row", "W1.Dat", "0"}},
    {"restore", {"restore", "--force", "backup.txt"}},
};

class UndoTest : public DataCareTest {
 protected:
  void SetUp() override {
    DataCareTest::SetUp();
    Reset();
  }

  // The same data, from nothing.
  void Reset() {
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    Put("Base/Words.Dat", kKnowledge);
    Put("Base/W1.Dat", {"Вопрос?", "А вы?"});
    Put("Base/Log.Tavrin", {"USER:     Привет!"});
    Put("new.txt", {"Новый заголовок", "НОВОЕ.^Да.;"}, false);
    Put("other/Base/Words.Dat", {"Их", "НОВОЕ.^Ответ.;", "ПРИВЕТ!^Салют!;"});
    Put("other/Base/W2.Dat", {"Понимаю."});
    Put("talk.txt", {"Как дела?", "Нормально.", "", "Кто ты?", "Беседка."}, false);
    ASSERT_EQ(Data({"backup", "backup.txt"}).status, 0);
    Put("Base/W1.Dat", {"Вопрос?", "А вы? Другое."});
  }

  std::map<std::string, std::string> Base() { return Snapshot(dir_ / "Base"); }
};

// Whatever the command changed, undo gives back the files as they were,
// byte for byte, and undoing the undo gives back the change.
TEST_F(UndoTest, UndoGivesBackTheExactFiles) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    Reset();
    const auto before = Base();
    const Result run = Data(change.args, "", change.input);
    ASSERT_EQ(run.status, 0) << run.err;
    WithoutKeptLine(run.out);  // the kept copy is named last
    const auto after = Base();
    ASSERT_NE(after, before);
    ASSERT_EQ(KeptCopies().size(), 1u);

    const Result undo = Data({"undo"});
    ASSERT_EQ(undo.status, 0) << undo.err;
    EXPECT_NE(undo.out.find("Put back the files of " + KeptCopies()[0].filename().string()),
              std::string::npos)
        << undo.out;
    WithoutKeptLine(undo.out);
    EXPECT_EQ(Base(), before);
    // The undo kept what it replaced: once more, and the change is back.
    ASSERT_EQ(Data({"undo"}).status, 0);
    EXPECT_EQ(Base(), after);
    EXPECT_EQ(KeptCopies().size(), 3u);
  }
}

// A file the command made is taken away by undo, and made again by the
// undo of that.
TEST_F(UndoTest, UndoRemovesTheFilesTheCommandMade) {
  const auto before = Base();
  ASSERT_FALSE(before.contains("W2.Dat"));
  ASSERT_EQ(Data({"merge", "other"}).status, 0);
  const std::string made = ReadBytes(dir_ / "Base/W2.Dat");
  const Result undo = Data({"undo"});
  ASSERT_EQ(undo.status, 0) << undo.err;
  EXPECT_NE(undo.out.find("Base/W2.Dat removed: that command made it"), std::string::npos)
      << undo.out;
  EXPECT_EQ(Base(), before);
  ASSERT_EQ(Data({"undo"}).status, 0);
  EXPECT_EQ(ReadBytes(dir_ / "Base/W2.Dat"), made);
}

TEST_F(UndoTest, KeptListsTheCopiesAndOnlyTheNewestStay) {
  EXPECT_EQ(Data({"kept"}).out, "No kept copies beside Base\n");
  const Result none = Data({"undo"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "besedka-data: There is no kept copy beside Base to put back\n");

  ASSERT_EQ(Data({"forget-row", "9"}).status, 0);
  ASSERT_EQ(Data({"forget-row", "--keep", "2", "8"}).status, 0);
  ASSERT_EQ(Data({"forget-answer", "--keep=2", "2", "Отлично."}).status, 0);
  const std::vector<fs::path> kept = KeptCopies();
  ASSERT_EQ(kept.size(), 2u);
  const Result list = Data({"kept"});
  ASSERT_EQ(list.status, 0) << list.err;
  // The newest first, each with its command, files and size.
  // Whole names: one made in the same second is the other's name and "-2".
  const size_t newest = list.out.find(kept[1].filename().string() + "  ");
  const size_t older = list.out.find(kept[0].filename().string() + "  ");
  ASSERT_NE(newest, std::string::npos) << list.out;
  EXPECT_LT(newest, older);
  EXPECT_NE(list.out.find("besedka-data forget-answer --keep=2 2 'Отлично.'"), std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("besedka-data forget-row --keep 2 8"), std::string::npos);
  EXPECT_EQ(list.out.find("forget-row 9"), std::string::npos);
  EXPECT_NE(list.out.find("files: Words.Dat"), std::string::npos);
  EXPECT_NE(list.out.find("2 kept copies, "), std::string::npos);

  // undo KEPT puts back an older one: here, two changes back.
  Put("Base/Words.Dat", {"Заголовок"});
  ASSERT_EQ(Data({"undo", kept[0].filename().string()}).status, 0);
  std::vector<std::string> expected = kKnowledge;
  expected.pop_back();
  EXPECT_EQ(Rows("Base/Words.Dat"), expected);
  const Result unknown = Data({"undo", "Base.bak-20000101-000000"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("There is no kept copy Base.bak-20000101-000000"), std::string::npos);
}

// A copy cut off half-way is no copy: undo never puts it back.
TEST_F(UndoTest, AHalfMadeCopyIsNeverPutBack) {
  ASSERT_EQ(Data({"forget-row", "9"}).status, 0);
  const auto after = Base();
  Put("Base.bak-29991231-235959.tmp-Ab3xY9/Words.Dat", {"half"});
  ASSERT_EQ(Data({"undo"}).status, 0);
  std::vector<std::string> rows = Rows("Base/Words.Dat");
  EXPECT_EQ(rows, kKnowledge);
  EXPECT_FALSE(fs::exists(dir_ / "Base.bak-29991231-235959.tmp-Ab3xY9"));
}

// --dry-run on every changing command: the output says what would change,
// and not one file changes; no copy is kept either.
TEST_F(UndoTest, ADryRunTouchesNoFile) {
  const struct {
    Change change;
    std::vector<std::string> said;
  } cases[] = {
      {kChanges[0], {"Would replace the 10 rows of Base/Words.Dat with 2 rows", "НОВОЕ.^Да.;"}},
      {kChanges[1], {"Would save 2 rows to Base/W2.Dat", "row 1: Два."}},
      {kChanges[2],
       {"Words.Dat row 10 added: НОВОЕ.^Ответ.;", "Would add 2 rows and 1 answer, reading "}},
      {kChanges[3],
       {"  new question: НОРМАЛЬНО.\n  new question: БЕСЕДКА.\n  new question: КТО ТЫ?\n",
        "Would teach 2 conversations, 4 lines"}},
      {kChanges[4], {"row 1 ПРИВЕТ!: 1 more row folded in", "Would fold 1 row into"}},
      {{"tidy --repair", {"tidy", "--repair"}},
       {"No row breaks the form", "Would fold 1 row into"}},
      {kChanges[6],
       {"Would remove from Base/Words.Dat row 2", "The row would read: КАК ДЕЛА?^Отлично.;"}},
      {kChanges[8],
       {"Would remove Base/Words.Dat row 5: ПОКА.^До встречи.;",
        "Would remove Base/Words.Dat row 7: КТО?^Я.;", "Would remove Base/Words.Dat row 9"}},
      {kChanges[9], {"Would remove Base/W1.Dat row 0: Вопрос?"}},
      {kChanges[10], {"Would restore Base/Words.Dat", "would be kept first"}},
  };
  ASSERT_EQ(Data({"forget-row", "9"}).status, 0);  // a copy for undo --dry-run
  Put("Base/Words.Dat", kKnowledge);
  const auto before = Snapshot(dir_);
  std::vector<std::pair<Change, std::vector<std::string>>> all;
  for (const auto& c : cases) all.emplace_back(c.change, c.said);
  all.push_back({{"undo", {"undo"}}, {"Would put back the files of Base.bak-", "forget-row 9"}});
  for (const auto& [change, said] : all) {
    for (const char* option : {"--dry-run", "-n"}) {
      SCOPED_TRACE(std::string(change.name) + " " + option);
      std::vector<std::string> args = change.args;
      args.insert(args.begin() + 1, option);
      const Result run = Data(args, "", change.input);
      EXPECT_EQ(run.status, 0) << run.err;
      for (const std::string& text : said) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
      }
      EXPECT_EQ(Snapshot(dir_), before);
    }
  }
}

// A dry run of a big merge shows the first few rows and counts the rest.
TEST_F(UndoTest, ADryRunShowsTheFirstFewChanges) {
  std::vector<std::string> theirs = {"Их"};
  for (int i = 0; i < 50; ++i) theirs.push_back("ВОПРОС " + std::to_string(i) + "?^Ответ.;");
  Put("big/Base/Words.Dat", theirs);
  const Result run = Data({"merge", "-n", "big"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("ВОПРОС 9?"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("ВОПРОС 10?"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("... and 40 more\nWould add 50 rows and 0 answers, reading 50 rows\n"),
            std::string::npos)
      << run.out;
}

// An option a command does not take is a usage error, never ignored.
TEST_F(UndoTest, AnOptionACommandDoesNotTakeIsRefused) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"stats", "--dry-run"}, "stats changes no file: it does not take --dry-run"},
      {{"-n", "check"}, "check changes no file"},
      {{"find", "-n", "x"}, "find changes no file"},
      {{"backup", "-n", "b.txt"}, "backup changes no file"},
      {{"kept", "--dry-run"}, "kept changes no file"},
      {{"show", "-n", "Base/Words.Dat"}, "show changes no file"},
      {{"forget-row", "--force", "5"}, "forget-row does not take --force"},
      {{"merge", "--growth", "other"}, "merge does not take --growth"},
      {{"tidy", "--no-header"}, "tidy does not take --no-header"},
      {{"teach", "--repair", "talk.txt"}, "teach does not take --repair"},
      {{"import", "--growth", "new.txt", "x.Dat"}, "import does not take --growth"},
      {{"import", "--dir", ".", "new.txt", "x.Dat"}, "import does not take --dir"},
      {{"show", "-d", ".", "Base/Words.Dat"}, "show does not take --dir"},
      {{"merge", "--allow-empty", "other"}, "merge does not take --allow-empty"},
      {{"stats", "--keep", "3"}, "stats does not take --keep"},
      {{"backup", "--keep", "3", "b.txt"}, "backup does not take --keep"},
      {{"kept", "--wait", "1"}, "kept does not take --wait"},
      {{"check", "-d", ".", "Base/Words.Dat"}, "check FILE does not take --dir"},
      {{"tidy", "--keep", "0"}, "--keep"},  // a change must keep a copy
      {{"tidy", "--keep", "x"}, "--keep"},
  };
  const auto before = Snapshot(dir_);
  for (const auto& c : cases) {
    const Result run = Data(c.args);
    EXPECT_EQ(run.status, 2) << c.args[0] << " " << c.args[1];
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(dir_), before) << c.args[0] << " " << c.args[1];
  }
}

// The surprises that would wipe or swamp data are refused, changing nothing.
TEST_F(UndoTest, TheDestructiveSurprisesAreRefused) {
  Put("passwd", {"root:x:0:0:root:/root:/bin/bash", "daemon:x:1:1:daemon:/usr/sbin"}, false);
  Put("blank.txt", {"", "  ", ""}, false);
  Put("empty.txt", {}, false);
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string err;
  } cases[] = {
      {{"import", "-", "Base/Words.Dat"},
       "",
       "standard input is empty and would leave nothing of the 10 rows of Base/Words.Dat; "
       "nothing was saved (give --allow-empty to empty it)"},
      {{"import", "empty.txt", "Base/W1.Dat"}, "", "empty.txt is empty and would leave nothing"},
      {{"merge", "passwd"},
       "",
       "every row of passwd breaks the form of a knowledge-base row (1 rows skipped; the first: "
       "row 1 (no \"^\" after the question): daemon:x:1:1:daemon:/usr/sbin); nothing was "
       "changed"},
      {{"merge", "--no-header", "passwd"}, "", "(2 rows skipped; the first: row 0"},
      {{"teach", "-"}, "", "standard input is empty. Nothing was taught"},
      {{"restore", "-n", "backup.txt"},
       "",
       "Base already holds data (3 files); nothing was changed"},
      {{"teach", "blank.txt"},
       "",
       "blank.txt holds no phrase to teach: all its 3 lines are blank. Nothing was taught"},
  };
  const auto before = Snapshot(dir_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Result run = Data(c.args, "", c.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(dir_), before);
  }
  // Meant: emptied, and kept.
  const Result meant = Data({"import", "--allow-empty", "-", "Base/W1.Dat"});
  ASSERT_EQ(meant.status, 0) << meant.err;
  EXPECT_EQ(Rows("Base/W1.Dat"), std::vector<std::string>{});
  ASSERT_EQ(KeptCopies().size(), 1u);
  EXPECT_EQ(KeptFiles(KeptCopies()[0]),
            (std::map<std::string, std::string>{{"W1.Dat", before.at("Base/W1.Dat")}}));
}

// A file outside a data folder keeps its old content beside it.
TEST_F(UndoTest, ImportElsewhereKeepsTheOldFileBesideIt) {
  Put("out/list.Dat", {"старое"});
  const std::string old = ReadBytes(dir_ / "out/list.Dat");
  const Result run = Data({"import", "new.txt", "out/list.Dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
    if (entry.path().filename().string().starts_with("list.Dat.bak-")) copies.push_back(entry);
  }
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadBytes(copies[0]), old);
  EXPECT_NE(run.out.find("The old file is kept as out/" + copies[0].filename().string()),
            std::string::npos)
      << run.out;

  // Only the newest --keep copies stay; a file of another name is not ours.
  Put("out/list.Dat.bak-20000101-000000", {"oldest"});
  Put("out/list.Dat.bak-notes", {"mine"});
  ASSERT_EQ(Data({"import", "--keep", "2", "new.txt", "out/list.Dat"}).status, 0);
  copies.clear();
  for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
    if (entry.path().filename().string().starts_with("list.Dat.bak-2")) copies.push_back(entry);
  }
  EXPECT_EQ(copies.size(), 2u);
  EXPECT_FALSE(fs::exists(dir_ / "out/list.Dat.bak-20000101-000000"));
  EXPECT_TRUE(fs::exists(dir_ / "out/list.Dat.bak-notes"));
}

// forget-row's numbers are those before the command, each once; a guard
// still takes one row.
TEST_F(UndoTest, ForgetRowTakesSeveralRowsNumberedAsBefore) {
  const Result run = Data({"forget-row", "9", "5", "7", "5"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(WithoutKeptLine(run.out),
            "Removed Base/Words.Dat row 5: ПОКА.^До встречи.;\n"
            "Removed Base/Words.Dat row 7: КТО?^Я.;\n"
            "Removed Base/Words.Dat row 9: ДА.^Да.;\n"
            "3 rows removed\n");
  std::vector<std::string> expected = kKnowledge;
  for (size_t row : {9, 7, 5}) expected.erase(expected.begin() + row);
  EXPECT_EQ(Rows("Base/Words.Dat"), expected);

  const struct {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{"forget-row", "2", "40"}, "has no row 40; its rows are 1 to 6"},
      {{"forget-row", "2", "0"}, "Row 0 is the header"},
      {{"forget-row", "2", "3", "КТО?"}, "Too many arguments after row 2"},
      {{"forget-row", "2", "КТО?", "3"}, "Too many arguments after row 2"},
      {{"forget-row", "3", "КТО?"}, "row 3 is now ЧТО?^, not 'КТО?'; nothing was removed"},
  };
  const auto before = Snapshot(dir_);
  for (const auto& c : refused) {
    const Result bad = Data(c.args);
    EXPECT_EQ(bad.status, 1) << c.args[1];
    EXPECT_NE(bad.err.find(c.err), std::string::npos) << bad.err;
    EXPECT_EQ(Snapshot(dir_), before);
  }
  // The guarded form, of a pool, as before.
  ASSERT_EQ(Data({"forget-row", "W1.Dat", "0", "вопрос?"}).status, 0);
  EXPECT_EQ(Rows("Base/W1.Dat"), std::vector<std::string>{"А вы? Другое."});
}

// Rows broken by a phrase that held "^" are listed by check and mended by
// tidy --repair, after a copy is kept.
TEST_F(UndoTest, CheckListsAndTidyRepairsTheBrokenRows) {
  Put("Base/Words.Dat", {"Заголовок", "А^Б.^", "ВОПРОС.^Ответ^с крышкой.;Да.;", "", "^ОДНА",
                         "ЦЕЛЫЙ.^Да.;", "ПУСТО.^;;Нет.;"});
  const Result check = Data({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out,
            "row 1: the last answer has no closing \";\", a second \"^\" in the answers: А^Б.^\n"
            "row 2: a second \"^\" in the answers: ВОПРОС.^Ответ^с крышкой.;Да.;\n"
            "row 3: an empty row: \n"
            "row 4: no \"^\" after the question: ^ОДНА\n"
            "row 6: an empty answer: ПУСТО.^;;Нет.;\n"
            "Base/Words.Dat: 5 of 6 question rows break the form\n");
  const auto before = Base();
  const Result repair = Data({"tidy", "--repair"});
  ASSERT_EQ(repair.status, 0) << repair.err;
  EXPECT_EQ(WithoutKeptLine(repair.out),
            "  row 1: А^Б.^ -> А^Б.;\n"
            "  row 2: ВОПРОС.^Ответ^с крышкой.;Да.; -> ВОПРОС.^Ответ с крышкой.;Да.;\n"
            "  row 3: empty, removed\n"
            "  row 4: ^ОДНА -> ОДНА^\n"
            "  row 6: ПУСТО.^;;Нет.; -> ПУСТО.^Нет.;\n"
            "Repaired 4 rows that broke the form and removed 1 empty row\n");
  EXPECT_EQ(Rows("Base/Words.Dat"),
            (std::vector<std::string>{"Заголовок", "А^Б.;", "ВОПРОС.^Ответ с крышкой.;Да.;",
                                      "ОДНА^", "ЦЕЛЫЙ.^Да.;", "ПУСТО.^Нет.;"}));
  EXPECT_EQ(Data({"check"}).status, 0);
  EXPECT_EQ(KeptFiles(KeptCopies()[0]),
            (std::map<std::string, std::string>{{"Words.Dat", before.at("Words.Dat")}}));
}

}  // namespace
}  // namespace besedka

namespace besedka {
namespace {

// Oldest first by date and time, then by the number of copies made in one
// second (-10 after -9); a copy holding what we never put there is left
// whole; a half-made one is no copy.
TEST_F(DataCareTest, KeptCopiesAreOrderedAndOnlyOursAreForgotten) {
  Put("Base/Words.Dat", {"Заголовок"});
  const std::vector<std::string> names = {
      "Base.bak-20261218-101010-10", "Base.bak-20261218-101010-9", "Base.bak-20261218-101010",
      "Base.bak-20261217-235959",    "Base.bak-20261218-101011",
  };
  for (const std::string& name : names) Put(name + "/Words.Dat", {"old"});
  std::ofstream(dir_ / "Base.bak-20261218-101010-9" / ".besedka-kept")
      << "besedka-data forget-row 5\nnew W2.Dat\n";
  Put("Base.bak-20261218-101012.tmp-Ab3xY9/Words.Dat", {"half"});
  fs::create_directory(dir_ / "Base.bak-20261216-000000");
  fs::create_directory(dir_ / "Base.bak-20261216-000000/theirs");

  std::vector<std::string> order;
  for (const KeptCopy& copy : ListKeptCopies(dir_.string())) order.push_back(copy.name);
  EXPECT_EQ(order,
            (std::vector<std::string>{"Base.bak-20261216-000000", "Base.bak-20261217-235959",
                                      "Base.bak-20261218-101010", "Base.bak-20261218-101010-9",
                                      "Base.bak-20261218-101010-10", "Base.bak-20261218-101011"}));
  const KeptCopy noted = ListKeptCopies(dir_.string())[3];
  EXPECT_EQ(noted.command, "besedka-data forget-row 5");
  EXPECT_EQ(noted.created, std::vector<std::string>{"W2.Dat"});
  EXPECT_EQ(noted.files, std::vector<std::string>{"Words.Dat"});

  EXPECT_EQ(ForgetOldKeptCopies(dir_.string(), 2),
            std::vector<std::string>{"Base.bak-20261216-000000"});
  order.clear();
  for (const KeptCopy& copy : ListKeptCopies(dir_.string())) order.push_back(copy.name);
  EXPECT_EQ(order,
            (std::vector<std::string>{"Base.bak-20261216-000000", "Base.bak-20261218-101010-10",
                                      "Base.bak-20261218-101011"}));
  EXPECT_TRUE(fs::exists(dir_ / "Base.bak-20261216-000000/theirs"));
  EXPECT_TRUE(fs::exists(dir_ / "Base.bak-20261218-101012.tmp-Ab3xY9"));  // the sweep's
}

}  // namespace
}  // namespace besedka
