// The command lines of the three built programs, the pipe protocol of
// besedka-cli spoken through a coprocess, and messages in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "testing/child_process.h"
#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

// The language the programs speak comes from here alone, never from the
// machine running the tests.
EnvironmentChanges Language(const char* lang) {
  // LANGUAGE, LC_ALL and LC_MESSAGES all take precedence over LANG when messages are looked up, so
  // they are removed and not just left alone.
  return {{"LANG", lang},
          {"LC_ALL", std::nullopt},
          {"LC_MESSAGES", std::nullopt},
          {"LANGUAGE", std::nullopt}};
}

// Without a line break find gives npos, and substr then returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Each test gets a fresh copy of the starter data, so what a program learns or logs in one test
// cannot change the next.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.CopyBase(BESEDKA_STARTER_DATA); }

  ProgramRun Run(const std::vector<std::string>& args, EnvironmentChanges environment = {}) {
    // The language is added to the caller's own changes, so a test that only removes DISPLAY still
    // gets English messages.
    for (const auto& [name, value] : Language("C.UTF-8")) environment.emplace(name, value);
    // Every program is given one phrase to read, so one that wrongly went on to a conversation
    // would have something to answer and log.
    return RunProgram(folder_.path(), args, "привет!\n", {.environment = environment});
  }

  TempDataFolder folder_;
};

TEST_F(ProgramTest, OptionsFollowTheConventions) {
  const std::string cli = BESEDKA_CLI, data = BESEDKA_DATA;
  // Help and version belong on standard output with status 0, a wrong command line on standard
  // error with status 2. "--json=yes" is reported as '--json': the name without its value.
  const struct {
    std::vector<std::string> args;
    int status;
    bool on_stdout;
    std::string first_line;
  } cases[] = {
      {{cli, "--help"},
       0,
       true,
       "Usage: besedka-cli [--dir DIR] [--json] [--remarks] [--no-learn]"},
      {{cli, "-h"}, 0, true, "Usage: besedka-cli [--dir DIR] [--json] [--remarks] [--no-learn]"},
      {{cli, "--version"}, 0, true, "besedka-cli " BESEDKA_VERSION},
      {{cli, "--frobnicate"}, 2, false, "besedka-cli: unknown option '--frobnicate'"},
      {{cli, "-x"}, 2, false, "besedka-cli: unknown option '-x'"},
      {{cli, "--dir"}, 2, false, "besedka-cli: option '--dir' needs a value"},
      {{cli, "--reply"}, 2, false, "besedka-cli: option '--reply' needs a value"},
      {{cli, "--no-learn=yes"}, 2, false, "besedka-cli: unknown option '--no-learn'"},
      {{cli, "--json=yes"}, 2, false, "besedka-cli: unknown option '--json'"},
      {{cli, "words"}, 2, false, "besedka-cli: unexpected argument 'words'"},
      {{data, "--help"}, 0, true, "Usage: besedka-data [--dir DIR] [--force] COMMAND ARGUMENTS..."},
      {{data, "--version"}, 0, true, "besedka-data " BESEDKA_VERSION},
      {{data, "--frobnicate"}, 2, false, "besedka-data: unknown option '--frobnicate'"},
      {{data, "--dir"}, 2, false, "besedka-data: option '--dir' needs a value"},
      {{data, "stats", "--dir"}, 2, false, "besedka-data: option '--dir' needs a value"},
      {{data, "frobnicate"}, 2, false, "besedka-data: unknown command 'frobnicate'"},
      {{data, "stats", "x"}, 2, false, "Usage: besedka-data stats"},
#ifdef BESEDKA_WINDOW
      {{BESEDKA_WINDOW, "--help"}, 0, true, "Usage: besedka [--dir DIR]"},
      {{BESEDKA_WINDOW, "--version"}, 0, true, "besedka " BESEDKA_VERSION},
      {{BESEDKA_WINDOW, "--frobnicate"}, 2, false, "besedka: unknown option '--frobnicate'"},
      {{BESEDKA_WINDOW, "--dir"}, 2, false, "besedka: option '--dir' needs a value"},
#endif
  };
  // Taken before the runs and compared after them, as a conversation that ends writes this file.
  const std::string log_before = ReadBytes(folder_.PathOf("Base/Log.Tavrin"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const ProgramRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status);
    const std::string& stream = c.on_stdout ? run.out : run.err;
    EXPECT_EQ(FirstLine(stream), c.first_line) << stream;
    // The other stream must stay empty, so a message printed on both would fail here.
    EXPECT_EQ(c.on_stdout ? run.err : run.out, "");
    // "stats x" is left out because it answers with the usage of its command, not with a message
    // and a hint.
    if (c.status == 2 && c.first_line.find("Usage") == std::string::npos) {
      // One line of what is wrong, one of where to look.
      const std::string program = fs::path(c.args[0]).filename();
      // Compares the whole stream, so a third line would fail.
      EXPECT_EQ(stream, c.first_line + "\nTry '" + program + " --help' for more information.\n");
    }
  }
  // No run above had a conversation.
  EXPECT_EQ(ReadBytes(folder_.PathOf("Base/Log.Tavrin")), log_before);
}

// Every program's help fits a terminal of 80 columns in every language, and
// states the one folder rule in the same words.
TEST_F(ProgramTest, HelpFitsEightyColumnsAndStatesTheFolderRule) {
  ASSERT_NE(std::setlocale(LC_MESSAGES, "ru_RU.UTF-8"), nullptr)
      << "the locale ru_RU.UTF-8 is missing: ./test.sh generates it";
  // The call above only finds out whether the locale is installed; the programs take theirs from
  // the environment they are given. The test process goes back to "C".
  std::setlocale(LC_MESSAGES, "C");
  const std::vector<std::string> programs = {
      BESEDKA_CLI,
      BESEDKA_DATA,
#ifdef BESEDKA_WINDOW
      BESEDKA_WINDOW,
#endif
  };
  // The rule is searched for with its line breaks, so each program has to wrap it in the same
  // places.
  const struct {
    const char* lang;
    const char* rule;
  } languages[] = {
      {"C.UTF-8",
       "The data folder, which holds Base/: --dir DIR, else $BESEDKA_DIR, else ./Base\n"
       "if the current folder holds one (the data folder is then .), else the user's\n"
       "data folder, ${XDG_DATA_HOME:-~/.local/share}/besedka.\n"},
      {"ru_RU.UTF-8",
       "Папка данных, в которой лежит Base/: --dir ПАПКА, иначе $BESEDKA_DIR, иначе\n"
       "./Base, если она есть в текущей папке (папка данных тогда .), иначе папка\n"
       "данных пользователя, ${XDG_DATA_HOME:-~/.local/share}/besedka.\n"},
  };
  for (const std::string& program : programs) {
    for (const auto& language : languages) {
      SCOPED_TRACE(program + " " + language.lang);
      const ProgramRun run = RunProgram(folder_.path(), {program, "--help"}, "",
                                        {.environment = Language(language.lang)});
      EXPECT_EQ(run.status, 0);
      EXPECT_NE(run.out.find(language.rule), std::string::npos) << run.out;
      for (const std::string& line : LinesOf(run.out)) {
        // Characters, not bytes: every byte but a UTF-8 continuation byte.
        const auto width = std::count_if(line.begin(), line.end(), [](char c) {
          // "ж" is the bytes D0 B6. D0 & C0 is C0 and counts, B6 & C0 is 80 and does not, so the
          // letter has a width of 1.
          return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        });
        EXPECT_LE(width, 80) << line;
      }
    }
  }
}

#ifdef BESEDKA_WINDOW
// QT_QPA_PLATFORM is removed along with the two display variables, since a value such as
// "offscreen" would let Qt start without a display.
TEST_F(ProgramTest, WindowWithoutADisplaySaysSoAndPointsToTheTerminal) {
  const ProgramRun run = Run({BESEDKA_WINDOW}, {{"DISPLAY", std::nullopt},
                                                {"WAYLAND_DISPLAY", std::nullopt},
                                                {"QT_QPA_PLATFORM", std::nullopt}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "besedka: no display to open the window on; to talk in this terminal, run "
            "besedka-cli.\n");
}
#endif

// Output that cannot be written is a failure, never a quiet success: the
// replies, the help or the version would be lost without a word.
TEST_F(ProgramTest, OutputThatCannotBeWrittenFailsTheProgram) {
  // The bare besedka-cli is here for its reply: Run feeds it "привет!", and the answer to that is
  // what cannot be written.
  std::vector<std::vector<std::string>> commands = {
      {BESEDKA_CLI},
      {BESEDKA_CLI, "--help"},
      {BESEDKA_CLI, "--version"},
      {BESEDKA_DATA, "--help"},
      {BESEDKA_DATA, "--version"},
#ifdef BESEDKA_WINDOW
      {BESEDKA_WINDOW, "--help"},
      {BESEDKA_WINDOW, "--version"},
#endif
  };
  for (const std::vector<std::string>& command : commands) {
    // With exec the program takes the place of the shell, so the status seen is its own.
    std::string line = "exec";
    for (const std::string& word : command) line += " '" + word + "'";
    // Every write to /dev/full fails with ENOSPC, whose text is "No space left on device". Only
    // standard output goes there, so the message can still be read on standard error.
    const ProgramRun run = Run({"sh", "-c", line + " > /dev/full"});
    const std::string name = fs::path(command[0]).filename().string();
    EXPECT_EQ(run.status, 1) << line;
    EXPECT_NE(run.err.find(name + ": cannot write to standard output: No space left on device"),
              std::string::npos)
        << line << ": " << run.err;
  }
}

TEST_F(ProgramTest, OutsideADataFolderTheTerminalProgramSaysWhereItLooked) {
  const std::string nowhere = folder_.PathOf("nowhere");
  fs::create_directory(nowhere);
  // BESEDKA_DIR names a folder that was never created, and XDG_DATA_HOME points into the test's
  // folder, which keeps the data of whoever runs the tests out of reach.
  const ProgramRun run = RunProgram(nowhere, {BESEDKA_CLI}, "привет!\nкак дела?\n",
                                    {.environment = {{"LANG", "C.UTF-8"},
                                                     {"LC_ALL", std::nullopt},
                                                     {"LANGUAGE", std::nullopt},
                                                     {"BESEDKA_DIR", nowhere + "/env"},
                                                     {"XDG_DATA_HOME", nowhere + "/xdg"}}});
  EXPECT_EQ(run.status, 1);
  // Two lines of input and no answer at all: the program stops before the conversation.
  EXPECT_EQ(run.out, "");
  // $BESEDKA_DIR chose the folder, and it is the one place looked.
  EXPECT_EQ(run.err, "besedka-cli: no data folder: there is no " + nowhere +
                         "/env/Base.\n"
                         "Choose the folder that holds Base/ with --dir DIR or BESEDKA_DIR=DIR,\n"
                         "or run ./run.sh in Besedka's source folder to prepare your own.\n");

  // --dir names the folder.
  const ProgramRun there = RunProgram(nowhere, {BESEDKA_CLI, "--dir", folder_.path()}, "привет!\n",
                                      {.environment = Language("C.UTF-8")});
  EXPECT_EQ(there.status, 0);
  EXPECT_EQ(LinesOf(there.out).size(), 1u);
}

// Each line written gets exactly one line back, whatever became of it, so a
// program reading line for line never loses its place.
TEST_F(ProgramTest, PipeAnswersEachLineWithExactlyOneLine) {
  fs::remove(folder_.PathOf("Base/Povtor.Dat"));  // a repeat then fails
  // The second "привет!" still counts as a repeat, although a refused line and an empty one stand
  // between it and the first. The /undo after it shows that the program goes on after a failed
  // turn.
  const struct {
    std::string line;
    bool answered;
    std::string error;  // a part of the message, "" for none
  } exchanges[] = {
      {"привет!", true, ""},
      {"кот 😀", false, "U+1F600"},
      {"", false, ""},
      {"привет!", false, "Cannot read Base/Povtor.Dat: there is no such file."},
      {"/undo", false, ""},
      {"/er Ghbdtn", true, ""},
      {"^_^", false, "«^»"},
      {"как дела?", true, ""},
  };
  // The second round works on the folder as the first left it, so only whether a reply comes is
  // checked, not its words.
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "text");
    std::vector<std::string> args = {BESEDKA_CLI};
    if (json) args.push_back("--json");
    // The program stays open through all exchanges, and each line is read back before the next is
    // written. A reply held in a buffer until exit would fail here.
    ChildProcess cli(args, folder_.path(), {}, Language("C.UTF-8"));
    size_t err_seen = 0;
    for (const auto& exchange : exchanges) {
      SCOPED_TRACE(exchange.line);
      ASSERT_TRUE(cli.Write(exchange.line + "\n"));
      // The time limit turns a line that never comes into a failure instead of a test that hangs.
      const std::optional<std::string> line = cli.ReadLine(std::chrono::seconds(60));
      ASSERT_TRUE(line.has_value());
      std::string reply, error;
      if (json) {
        const nlohmann::json object = nlohmann::json::parse(*line);
        EXPECT_EQ(object.at("phrase"), exchange.line);
        EXPECT_EQ(object.at("farewell"), false);
        // null leaves the string empty, so the checks below serve both protocols.
        if (!object.at("reply").is_null()) reply = object.at("reply");
        if (!object.at("error").is_null()) error = object.at("error");
      } else {
        reply = *line;
        // The reason goes to standard error, written before the line.
        error = cli.err().substr(err_seen);
        err_seen = cli.err().size();
      }
      // In text an empty line stands for no reply, so an answered line has to be non-empty.
      EXPECT_EQ(!reply.empty(), exchange.answered) << reply;
      if (exchange.error.empty()) {
        EXPECT_EQ(error, "");
      } else {
        EXPECT_NE(error.find(exchange.error), std::string::npos) << error;
      }
    }
    // The end of input runs the exit command; status 0 means that the log was written.
    cli.CloseInput();
    EXPECT_EQ(cli.Wait(), 0);
    // Counted after the program has ended, so a note printed on leaving would show up as a line
    // too many.
    EXPECT_EQ(LinesOf(cli.out()).size(), std::size(exchanges));
    if (json) {
      // In JSON every message belongs in the line's object, even those for the refused lines and
      // the missing file.
      EXPECT_EQ(cli.err(), "");
    }
  }
}

TEST_F(ProgramTest, MessagesSpeakTheLanguageOfTheLocale) {
  // Generated by the test script; without it every language is English.
  ASSERT_NE(std::setlocale(LC_MESSAGES, "ru_RU.UTF-8"), nullptr)
      << "the locale ru_RU.UTF-8 is missing: ./test.sh generates it";
  std::setlocale(LC_MESSAGES, "C");
  const std::string empty = folder_.PathOf("empty");  // a Base/ without files
  fs::create_directories(empty + "/Base");
  // Where no phrase is given as an argument, besedka-cli reads "кот 😀" from its input and refuses
  // it. With --reply the phrase comes from the argument. The de_DE row expects the English text,
  // as for any language without a translation.
  const struct {
    std::vector<std::string> args;
    const char* lang;
    std::string err;
  } cases[] = {
      {{BESEDKA_CLI},
       "ru_RU.UTF-8",
       "Строка не отправлена: символа «😀» (U+1F600) нет в кодировке Windows-1251.\n"},
      {{BESEDKA_CLI}, "C.UTF-8", "Line not sent: Windows-1251 has no character «😀» (U+1F600).\n"},
      {{BESEDKA_CLI, "--reply", "^_^"},
       "ru_RU.UTF-8",
       "Строка не отправлена: «^» не может быть во фразе, потому что в базе знаний он отделяет "
       "вопрос от ответов.\n"},
      // A file's failure in a sentence of the language, not the program's own message.
      {{BESEDKA_CLI, "--dir", empty, "--reply", "привет!"},
       "ru_RU.UTF-8",
       "Не удаётся прочитать Base/Words.Dat: такого файла нет.\n"},
      {{BESEDKA_CLI, "--dir", empty, "--reply", "привет!"},
       "C.UTF-8",
       "Cannot read Base/Words.Dat: there is no such file.\n"},
      {{BESEDKA_CLI},
       "de_DE.UTF-8",
       "Line not sent: Windows-1251 has no character «😀» (U+1F600).\n"},
      {{BESEDKA_DATA, "frobnicate"},
       "ru_RU.UTF-8",
       "besedka-data: неизвестная команда «frobnicate»\n"
       "Попробуйте «besedka-data --help» для получения справки.\n"},
      {{BESEDKA_DATA, "--dir", "/nonexistent", "stats"},
       "ru_RU.UTF-8",
       "besedka-data: Нет папки /nonexistent\n"},
      {{BESEDKA_DATA, "frobnicate"},
       "C.UTF-8",
       "besedka-data: unknown command 'frobnicate'\n"
       "Try 'besedka-data --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const ProgramRun run =
        RunProgram(folder_.path(), c.args, "кот 😀\n", {.environment = Language(c.lang)});
    // The whole of standard error is compared, so a second message, or one left in the other
    // language, fails the case.
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
}  // namespace besedka
