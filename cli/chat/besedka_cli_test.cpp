// The built besedka-cli, run in a temporary folder with the starter data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "formats/line_list.h"
#include "platform/cp1251.h"
#include "store/real_disk.h"
#include "testing/child_process.h"
#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::vector<std::string> out;  // lines of standard output
  std::string err;
};

class BesedkaCliTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.CopyBase(BESEDKA_STARTER_DATA); }

  // Runs the program in the folder with `input` piped to it.
  Outcome RunWith(const std::string& input, std::vector<std::string> options = {}) {
    options.insert(options.begin(), BESEDKA_CLI);
    const ProgramRun run = RunProgram(folder_.path(), options, input);
    return {run.status, LinesOf(run.out), run.err};
  }

  // Every file in the folder, by its path there: its bytes and when it was
  // last written.
  std::map<std::string, std::pair<std::string, fs::file_time_type>> Files() const {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      files[entry.path().lexically_relative(dir_).string()] = {
          entry.is_regular_file() ? ReadBytes(entry.path()) : "", entry.last_write_time()};
    }
    return files;
  }

  // Rows of a data file, in UTF-8.
  std::vector<std::string> Rows(const std::string& program_path) {
    RealDisk disk(dir_.string());
    LineList rows;
    disk.Load(program_path, &rows);
    std::vector<std::string> utf8;
    for (std::string_view row : rows) utf8.push_back(Cp1251ToUtf8(row));
    return utf8;
  }

  void Put(const std::string& name, const std::string& utf8_text) {
    std::ofstream(dir_ / "Base" / name, std::ios::binary) << Utf8ToCp1251(utf8_text).text;
  }

  TempDataFolder folder_;
  const fs::path dir_ = folder_.path();
};

TEST_F(BesedkaCliTest, PipedRunPrintsOneLinePerTurnAndLogsAtTheEnd) {
  const Outcome run = RunWith("привет!\n\nкак дела?\r\nрасскажи что-нибудь\n/undo\nнет");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.size(), 6u);  // one a line, the empty line and the command's empty too
  EXPECT_EQ(run.out[1], "");
  EXPECT_EQ(run.out[4], "");
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> log = Rows("Base\\Log.Tavrin");
  // The block: six header lines, 8 - 1 transcript lines, the closing rule.
  ASSERT_EQ(log.size(), 6u + 7 + 1);
  EXPECT_EQ(log[6], "USER:     Привет!");
  EXPECT_EQ(log[7], "CPU:     " + run.out[0]);
  EXPECT_EQ(log[11], "USER:     Нет.");
}

TEST_F(BesedkaCliTest, WhatItLearnsIsThereAtTheNextRun) {
  Put("W2.Dat", "Расскажите подробнее.\r\n");
  Put("Words.Dat", "База\r\nРАССКАЖИТЕ ПОДРОБНЕЕ.^\r\n");
  Outcome run = RunWith("синий кит\nзелёный слон\n");
  EXPECT_EQ(run.out, (std::vector<std::string>{"Расскажите подробнее.", "Расскажите подробнее."}));
  EXPECT_EQ(
      Rows("Base\\Words.Dat"),
      (std::vector<std::string>{"База", "ЗЕЛЁНЫЙ СЛОН.^", "РАССКАЖИТЕ ПОДРОБНЕЕ.^Зелёный слон.;"}));
  run = RunWith("расскажите подробнее.\n");
  EXPECT_EQ(run.out, std::vector<std::string>{"Зелёный слон."});
  EXPECT_EQ(Rows("Base\\Log.Tavrin")[(7 + 4) + 5], "//Загружено фраз выученных программой: 2");
}

// Without learning the program learns as it talks, for that run alone: no
// file changes, not even the log, and the next run knows nothing of it.
TEST_F(BesedkaCliTest, WithoutLearningNoFileChanges) {
  Put("W2.Dat", "Расскажите подробнее.\r\n");
  Put("Words.Dat", "База\r\nРАССКАЖИТЕ ПОДРОБНЕЕ.^\r\n");
  const auto before = Files();
  using Lines = std::vector<std::string>;
  const struct {
    std::vector<std::string> options;
    std::string input;
    Lines out;
  } runs[] = {
      {{"--no-learn"},
       "синий кит\nзелёный слон\nрасскажите подробнее.\n/exit\n",
       {"Расскажите подробнее.", "Расскажите подробнее.", "Зелёный слон.", ""}},
      {{"--no-learn"}, "расскажите подробнее.\n", {"Расскажите подробнее."}},
      {{"--no-learn", "--reply", "зелёный слон"}, "", {"Расскажите подробнее."}},
      {{"--reply", "расскажите подробнее.", "--no-learn"}, "", {"Расскажите подробнее."}},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.input + run.options.back());
    const Outcome outcome = RunWith(run.input, run.options);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, run.out);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(Files(), before);
  }
}

// --reply answers one phrase as the first of a conversation, which teaches
// nothing (what is learned answers the computer's previous reply), and
// writes no log.
TEST_F(BesedkaCliTest, OnePhraseIsAnsweredOnItsOwn) {
  Put("W2.Dat", "Расскажите подробнее.\r\n");
  Put("Words.Dat", "База\r\nПРИВЕТ!^Здравствуйте!;\r\n");
  const std::string log = folder_.Read("Base/Log.Tavrin");
  const struct {
    std::vector<std::string> options;
    int status;
    std::string out;
    std::string err;  // a part of it
  } runs[] = {
      {{"--reply", "привет!"}, 0, "Здравствуйте!\n", ""},
      {{"--reply", "синий кит"}, 0, "Расскажите подробнее.\n", ""},
      {{"--reply", "^_^"}, 1, "", "«^»"},
      {{"--reply", "кот 😀"}, 1, "", "U+1F600"},
      {{"--reply", "/exit"}, 0, "Расскажите подробнее.\n", ""},  // a phrase, never a command
      {{"--reply", "привет!", "--json"},
       0,
       R"({"phrase":"привет!","reply":"Здравствуйте!","error":null,"farewell":false})"
       "\n",
       ""},
      {{"--json", "--reply", "ой^"},
       1,
       R"({"phrase":"ой^","reply":null,"error":"Line not sent: «^» cannot go into a phrase, as it )"
       R"(separates a question from its answers in the knowledge base.","farewell":false})"
       "\n",
       ""},
      {{"--reply", ""}, 2, "", "invalid value '' for --reply"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.options[1]);
    const ProgramRun outcome = RunProgram(
        folder_.path(),
        [&] {
          std::vector<std::string> args = {BESEDKA_CLI};
          args.insert(args.end(), run.options.begin(), run.options.end());
          return args;
        }(),
        "");
    EXPECT_EQ(outcome.status, run.status);
    EXPECT_EQ(outcome.out, run.out);
    if (run.err.empty()) {
      EXPECT_EQ(outcome.err, "");
    } else {
      EXPECT_NE(outcome.err.find(run.err), std::string::npos) << outcome.err;
    }
  }
  EXPECT_EQ(Rows("Base\\Words.Dat"), (std::vector<std::string>{"База", "ПРИВЕТ!^Здравствуйте!;"}));
  EXPECT_EQ(Rows("Base\\W2.Dat"), std::vector<std::string>{"Расскажите подробнее."});
  EXPECT_EQ(folder_.Read("Base/Log.Tavrin"), log);

  // A turn that fails says why and fails the run.
  fs::remove(dir_ / "Base" / "Words.Dat");
  const Outcome failed = RunWith("", {"--reply", "привет!"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, std::vector<std::string>{});
  EXPECT_EQ(failed.err, "Cannot read Base/Words.Dat: there is no such file.\n");
}

TEST_F(BesedkaCliTest, ExitCommandAndFarewellEndTheRun) {
  Outcome run = RunWith("/exit\nпривет!\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::vector<std::string>{""});
  EXPECT_EQ(Rows("Base\\Log.Tavrin").size(), 7u);

  run = RunWith("пока\nпривет!\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.size(), 1u);
  EXPECT_EQ(Rows("Base\\Log.Tavrin").size(), 7u + 7 + 2);
}

TEST_F(BesedkaCliTest, RefusedLineIsNotSent) {
  const Outcome run = RunWith("кот 😀\nпривет!\n");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.out.size(), 2u);
  EXPECT_EQ(run.out[0], "");
  EXPECT_NE(run.err.find("U+1F600"), std::string::npos) << run.err;
  EXPECT_EQ(Rows("Base\\Log.Tavrin")[6], "USER:     Привет!");
}

TEST_F(BesedkaCliTest, FailuresAreReportedAndAFailedExitFailsTheRun) {
  fs::remove(dir_ / "Base" / "Log.Tavrin");
  fs::remove(dir_ / "Base" / "Povtor.Dat");
  const Outcome run = RunWith("привет\nпривет\nкак дела?\n");
  EXPECT_NE(run.status, 0);
  ASSERT_EQ(run.out.size(), 3u);
  EXPECT_EQ(run.out[1], "");  // the repeat found no reply file
  EXPECT_EQ(run.err,
            "Cannot read Base/Povtor.Dat: there is no such file.\n"
            "Cannot read Base/Log.Tavrin: there is no such file.\n");
}

}  // namespace
}  // namespace besedka
