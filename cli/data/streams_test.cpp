// The conventions of the tools people pipe into: "-" for standard input or
// output wherever a file is named, a pipe or <(...) read as a file is, and
// find's exit status telling a match from none.
#include <functional>

#include "cli/data/data_care_fixture.h"

namespace besedka {
namespace {

const std::vector<std::string> kWords = {"Заголовок", "ПРИВЕТ!^Привет!;", "КАК ДЕЛА?^Хорошо.;"};

class StreamTest : public DataCareTest {
 protected:
  void SetUp() override {
    DataCareTest::SetUp();
    Put("Base/Words.Dat", kWords);
    Put("Base/W1.Dat", {"Что-что?"});
    Put("Base/W2.Dat", {"Понятно."});
    Put("their.txt", {"Их база", "НОВОЕ.^Ответ.;"}, false);
    Put("lines.txt", {"Новый вопрос?", "Новый ответ."}, false);
    ASSERT_EQ(Data({"backup", "backup.txt"}).status, 0);
    base_ = Snapshot(dir_ / "Base");
  }

  // besedka-data with `args`, where "FILE" stands for `file` given as named:
  // by its path, as "-" with its bytes on standard input, or as the shell's
  // <(cat FILE), a pipe that has no size and cannot seek.
  enum class Given { kPath, kDash, kProcessSubstitution };
  Result DataOn(std::vector<std::string> args, const std::string& file, Given given) {
    std::string input;
    for (std::string& arg : args) {
      if (arg != "FILE") continue;
      if (given == Given::kPath) arg = file;
      if (given == Given::kDash) {
        arg = "-";
        input = ReadBytes(dir_ / file);
      }
      if (given == Given::kProcessSubstitution) arg = "<(cat '" + file + "')";
    }
    if (given != Given::kProcessSubstitution) return Data(args, "", input);
    return Shell(args);
  }

  // besedka-data run by bash, as Data runs it: an argument starting with
  // "<(" is the shell's, the others are quoted.
  Result Shell(const std::vector<std::string>& args) {
    std::string line = std::string("exec '") + BESEDKA_DATA + "'";
    for (const std::string& arg : args) {
      line += " " + (arg.starts_with("<(") ? arg : "'" + arg + "'");
    }
    EnvironmentChanges environment = Language(lang_);
    environment.insert({{"HOME", dir_.string()}, {"XDG_DATA_HOME", ""}, {"BESEDKA_DIR", ""}});
    return RunProgram(dir_.string(), {"/bin/bash", "-c", line}, "", {.environment = environment});
  }

  std::map<std::string, std::string> base_;
};

// Every command that reads a file takes it from standard input as "-" and
// from a pipe as from the file itself.
TEST_F(StreamTest, EveryFileReadIsAlsoStandardInputAndAPipe) {
  const struct {
    std::string name;
    std::vector<std::string> args;
    std::string file;
    std::function<void(const Result&)> check;
  } cases[] = {
      {"show",
       {"show", "FILE"},
       "Base/Words.Dat",
       [&](const Result& run) {
         EXPECT_EQ(run.out, "Заголовок\nПРИВЕТ!^Привет!;\nКАК ДЕЛА?^Хорошо.;\n");
       }},
      {"check",
       {"check", "FILE"},
       "Base/Words.Dat",
       [&](const Result& run) {
         EXPECT_TRUE(run.out.ends_with(": all 2 question rows are well formed\n")) << run.out;
       }},
      {"import",
       {"import", "FILE", "copy.Dat"},
       "lines.txt",
       [&](const Result& run) {
         EXPECT_EQ(run.out, "2 rows saved to copy.Dat\n");
         EXPECT_EQ(Rows("copy.Dat"), (std::vector<std::string>{"Новый вопрос?", "Новый ответ."}));
       }},
      {"merge",
       {"merge", "FILE"},
       "their.txt",
       [&](const Result& run) {
         EXPECT_NE(run.out.find("Added 1 row and 0 answers, reading 1 row\n"), std::string::npos)
             << run.out;
         EXPECT_EQ(Rows("Base/Words.Dat").back(), "НОВОЕ.^Ответ.;");
       }},
      {"restore",
       {"--dir", "new", "restore", "FILE"},
       "backup.txt",
       [&](const Result&) { EXPECT_EQ(Snapshot(dir_ / "new/Base"), base_); }},
      {"teach",
       {"teach", "FILE"},
       "lines.txt",
       [&](const Result& run) {
         EXPECT_TRUE(run.out.starts_with("Taught 1 conversation, 2 lines: ")) << run.out;
         EXPECT_EQ(Rows("Base/Words.Dat").size(), kWords.size() + 2);
       }},
  };
  for (const auto& c : cases) {
    for (const Given given : {Given::kPath, Given::kDash, Given::kProcessSubstitution}) {
      SCOPED_TRACE(c.name + " given as " + std::to_string(static_cast<int>(given)));
      for (const auto& [name, bytes] : base_) std::ofstream(dir_ / "Base" / name) << bytes;
      fs::remove_all(dir_ / "new");
      fs::remove(dir_ / "copy.Dat");
      const Result run = DataOn(c.args, c.file, given);
      ASSERT_EQ(run.status, 0) << run.err;
      c.check(run);
    }
  }
}

// "-" as the file written: the data on standard output, the report aside.
TEST_F(StreamTest, AFileWrittenIsStandardOutputAsDash) {
  const Result imported = Data({"import", "lines.txt", "-"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, "2 rows saved to standard output\n");
  LineList rows;
  ASSERT_TRUE(DecodeLineList(imported.out, &rows));
  EXPECT_TRUE(imported.out.starts_with("{\\rtf1")) << imported.out;
  EXPECT_EQ(rows.Count(), 2u);

  const Result exported = Data({"export", "--json", "-"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, Data({"export", "--json"}).out);
  EXPECT_TRUE(exported.out.starts_with("{\"header\":\"Заголовок\"}\n")) << exported.out;
  EXPECT_FALSE(fs::exists(dir_ / "-"));

  const Result backup = Data({"backup", "-"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_EQ(backup.out.substr(backup.out.find("===")),
            ReadBytes(dir_ / "backup.txt").substr(ReadBytes(dir_ / "backup.txt").find("===")));
}

// A pipe is bounded as standard input is: an endless line is refused, not
// kept; a name that is nothing readable is named.
TEST_F(StreamTest, AnInputThatCannotBeReadIsNamed) {
  fs::create_directory(dir_ / "folder");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"teach", "<(head -c 5000 /dev/zero | tr '\\0' x)"}, "is longer than 1024 bytes"},
      {{"show", "<(head -c 2000000 /dev/zero | tr '\\0' x)"}, "is longer than 1048576 bytes"},
      {{"teach", "missing.txt"}, "besedka-data: missing.txt does not exist\n"},
      {{"restore", "folder"}, "besedka-data: folder is a folder, not a file\n"},
      {{"check", "missing.txt"}, "besedka-data: missing.txt does not exist\n"},
      {{"merge", "<(printf 'a\\0b')"}, "(line 1: a NUL byte)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Result run = Shell(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  EXPECT_EQ(Snapshot(dir_ / "Base"), base_);
}

}  // namespace
}  // namespace besedka
