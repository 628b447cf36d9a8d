// The built besedka-data, run on files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "cli/data/data_care_fixture.h"
#include "formats/line_list_file.h"
#include "formats/rtf.h"
#include "platform/cp1251.h"
#include "testing/child_process.h"
#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

// Writes a test's bytes into a temporary folder, starts the built program there as a child
// process, and judges it by exit status, standard output, standard error and the files it leaves.
// The tests cover reading rows back as text, importing text as RTF, refusals, and the usage
// messages. Import is checked through the program's own show command and through DecodeLineList,
// so the saved form and the printed form must agree. gtest builds the fixture anew for each test,
// so no file passes from one test to the next.
class BesedkaDataTest : public ::testing::Test {
 protected:
  // The child starts in the test folder, so relative names in `args` mean files there. The fixed
  // language keeps the expected messages English whatever the locale of the machine.
  ProgramRun Run(const std::vector<std::string>& args, std::string_view input = "") {
    std::vector<std::string> command = {BESEDKA_DATA};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram(folder_.path(), command, input, {.environment = Language("C.UTF-8")});
  }

  // Binary mode lets CR LF and NUL reach the file as given. The temporary stream is closed at the
  // end of the statement, so the file is complete before a program is started on it; an existing
  // file is overwritten.
  void Put(const std::string& name, std::string_view bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) { return folder_.Read(name); }

  TempDataFolder folder_;
  // Initialised from folder_, so it must stay declared after it: members are built in the order of
  // their declaration.
  const fs::path dir_ = folder_.path();
};

// The rows must already be Windows-1251 bytes; nothing here converts them.
std::string Rtf(const std::vector<std::string>& cp1251_rows) {
  std::string doc;
  WriteRtf(LineList(cp1251_rows), &doc);
  return doc;
}

std::string Fixture(const std::string& name) {
  return ReadBytes(fs::path(BESEDKA_TESTDATA) / name);
}

TEST_F(BesedkaDataTest, ShowPrintsTheRowsOfEveryFormAsUtf8) {
  // In the plain-text case CR LF, LF and a lone CR all end a row, and the last row gains the line
  // break it lacked. An empty file prints nothing.
  const struct {
    std::string bytes;
    std::string out;
  } cases[] = {
      {Rtf({"\xcf\xd0\xc8\xc2\xc5\xd2.^\xcf\xf0\xe8\xe2\xe5\xf2!;", "", "\\ { } ^ ;"}),
       "ПРИВЕТ.^Привет!;\n\n\\ { } ^ ;\n"},
      {Fixture("pandoc_2_17.rtf"),
       "ПРИВЕТ.^Привет!;Как дела?;\nТекст с жирным, курсивом, кодом и ссылкой.\n•\tпервый пункт\n"
       "•\tвторой пункт\nСкобки {фигурные} и \\обратная черта\\; кавычки «ёлки» — тире; "
       "эмодзи ?; греческая ?.\nЦитата\n"},
      {"\xcf\xf0\xe8\xe2\xe5\xf2\r\n\r\nLF\nCR\rlast", "Привет\n\nLF\nCR\nlast\n"},  // 1251
      {"\xEF\xBB\xBFПривет\n№ 5\n", "Привет\n№ 5\n"},                                // UTF-8
      {"", ""},
  };
  for (const auto& c : cases) {
    // The name stays Words.Dat for RTF and plain text alike, so the program has to tell the form
    // from the bytes, not from the extension.
    Put("Words.Dat", c.bytes);
    const ProgramRun run = Run({"show", "Words.Dat"});
    EXPECT_EQ(run.status, 0) << c.bytes;
    EXPECT_EQ(run.out, c.out) << c.bytes;
    EXPECT_EQ(run.err, "");
  }
  const ProgramRun run = Run({"show", std::string(BESEDKA_TESTDATA) + "/word.rtf"});
  EXPECT_EQ(run.status, 0);
  // Only the beginning is compared; what follows in the document is not pinned down by this test.
  EXPECT_TRUE(run.out.starts_with("ПРИВЕТ.^Привет!;\nЧто такое “RTF”? – формат\t№ 5")) << run.out;
}

TEST_F(BesedkaDataTest, ShowFailsWithTheProgramsMessage) {
  // The length is given because a view made from the bare literal would stop at the NUL and hold
  // just "a".
  Put("nul.dat", std::string_view("a\0b", 3));
  fs::create_directory(dir_ / "folder");
  // Status 1 goes with a file that cannot be used, status 2 with a wrong number of arguments,
  // which brings the usage line instead.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"show", "missing.dat"}, 1, "besedka-data: Cannot open file missing.dat\n"},
      {{"show", "folder"}, 1, "besedka-data: Cannot open file folder\n"},
      {{"show", "nul.dat"}, 1, "besedka-data: Failed to Load Stream (line 1: a NUL byte)\n"},
      {{"show"}, 2, "Usage: besedka-data show FILE\n"},
      {{"show", "a", "b"}, 2, "Usage: besedka-data show FILE\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// "show FILE > copy" is only as good as its exit status: output that cannot
// be written, long or short, fails the command.
TEST_F(BesedkaDataTest, OutputThatCannotBeWrittenFails) {
  std::string rows;
  // About 200 KB, more than a usual stream buffer holds, so a write can fail midway. The one-row
  // file can stay buffered until the final flush, where the error is easier to miss.
  for (int i = 0; i < 20000; ++i) rows += "row " + std::to_string(i) + "\r\n";
  Put("long.txt", rows);
  Put("short.txt", "row\r\n");
  for (const char* args : {"show long.txt", "show short.txt", "--help"}) {
    SCOPED_TRACE(args);
    // Writes to /dev/full fail as on a full disk. exec puts the program in the shell's place, and
    // only standard output is redirected, so the message can still be read from run.err.
    const ProgramRun run = RunProgram(
        folder_.path(),
        {"/bin/sh", "-c", std::string("exec '") + BESEDKA_DATA + "' " + args + " > /dev/full"}, "",
        {.environment = Language("C.UTF-8")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("standard output"), std::string::npos) << run.err;
  }
}

TEST_F(BesedkaDataTest, ImportSavesRtfThatShowsTheSameText) {
  // Four rows, the second one empty, with the backslash, braces and tab that RTF has to write in a
  // special way.
  const std::string text = "ПРИВЕТ.^Привет!;Как дела?;\n\n\\ { } ^ ;\n«Ёлка» — № 5\tтаб\n";
  const struct {
    std::string bytes;
    std::string what;
  } inputs[] = {
      {text, "UTF-8"},
      {"\xEF\xBB\xBF" + text, "UTF-8 with a byte-order mark"},
      {Utf8ToCp1251(text).text, "Windows-1251"},
      {Utf8ToCp1251("ПРИВЕТ.^Привет!;Как дела?;\r\n\r\n\\ { } ^ ;\r\n«Ёлка» — № 5\tтаб").text,
       "Windows-1251 with CR LF, no final line break"},
  };
  // From a file, and from standard input as "-".
  for (const bool piped : {false, true}) {
    for (const auto& input : inputs) {
      Put("words.txt", input.bytes);
      // Without this, a file left by the previous pass could satisfy the checks below even if this
      // import saved nothing.
      fs::remove(dir_ / "Words.Dat");
      const ProgramRun imported = piped ? Run({"import", "-", "Words.Dat"}, input.bytes)
                                        : Run({"import", "words.txt", "Words.Dat"});
      EXPECT_EQ(imported.status, 0) << input.what << imported.err;
      EXPECT_EQ(imported.out, "4 rows saved to Words.Dat\n") << input.what;
      const std::string saved = Get("Words.Dat");
      EXPECT_TRUE(saved.starts_with("{\\rtf1\\ansi\\ansicpg1251")) << input.what;
      LineList rows;
      ASSERT_TRUE(DecodeLineList(saved, &rows));
      EXPECT_EQ(rows.Count(), 4u) << input.what;
      // Whatever the encoding and line ends of the input, show gives back UTF-8 with LF, including
      // the final line break that the last input lacks.
      EXPECT_EQ(Run({"show", "Words.Dat"}).out, text) << input.what;
    }
  }
}

TEST_F(BesedkaDataTest, ImportRefusesWhatWindows1251CannotHoldAndKeepsTheTarget) {
  Put("Words.Dat", "old");
  // Two bad lines, the first with two bad characters: the import must report them all in one run,
  // not stop at the first. The Cyrillic letter between them fits and is not listed.
  Put("words.txt", "fine\nэмодзи 😀 и α\nfine\nиероглиф 中\n");
  const ProgramRun run = Run({"import", "words.txt", "Words.Dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("line 2: 😀 (U+1F600) α (U+03B1)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("line 4: 中 (U+4E2D)"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("line 1"), std::string::npos) << run.err;
  EXPECT_EQ(Get("Words.Dat"), "old");
}

TEST_F(BesedkaDataTest, ImportFailuresLeaveTheTargetAsItWas) {
  Put("Words.Dat", "old");
  Put("nul.txt", std::string_view("a\0b", 3));
  Put("doc.rtf", Rtf({"x"}));
  Put("good.txt", "row\n");
  Put("ReadOnly.Dat", "old");
  // The folder itself stays writable, so putting a new file in place of this one would be
  // possible; the import must refuse all the same.
  chmod((dir_ / "ReadOnly.Dat").c_str(), 0444);
  fs::create_directory(dir_ / "Folder.Dat");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"import", "missing.txt", "Words.Dat"}, "besedka-data: Cannot open file missing.txt\n"},
      {{"import", "nul.txt", "Words.Dat"}, "besedka-data: Failed to Load Stream\n"},
      {{"import", "doc.rtf", "Words.Dat"},
       "besedka-data: doc.rtf is an RTF document, not text; turn it into text with "
       "'besedka-data show' first\n"},
      {{"import", "good.txt", "no/such/folder/Words.Dat"},
       "besedka-data: Cannot create file no/such/folder/Words.Dat\n"},
      {{"import", "good.txt", "ReadOnly.Dat"}, "besedka-data: Cannot create file ReadOnly.Dat\n"},
      {{"import", "good.txt", "Folder.Dat"}, "besedka-data: Cannot create file Folder.Dat\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Run(c.args);
    EXPECT_EQ(run.status, 1) << c.args[1];
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(Get("Words.Dat"), "old");
  EXPECT_EQ(Get("ReadOnly.Dat"), "old");
  // Nothing left behind: no temporary files next to the targets.
  size_t files = 0;
  // The iterator does not descend, so a folder counts as one entry whatever it holds.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 7u);  // the five files and the folder made above, and Base/
}

TEST_F(BesedkaDataTest, UsageAndUnknownCommands) {
  const ProgramRun help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: besedka-data [--dir DIR] [--force] COMMAND"))
      << help.out;
  EXPECT_NE(help.out.find("  show FILE"), std::string::npos);
  EXPECT_NE(help.out.find("  import TEXTFILE FILE"), std::string::npos);

  const ProgramRun bare = Run({});
  EXPECT_EQ(bare.status, 2);
  // The same text as --help, but on standard error and with status 2, since no command was given.
  EXPECT_EQ(bare.err, help.out);

  const ProgramRun unknown = Run({"frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err,
            "besedka-data: unknown command 'frobnicate'\n"
            "Try 'besedka-data --help' for more information.\n");
}

}  // namespace
}  // namespace besedka
