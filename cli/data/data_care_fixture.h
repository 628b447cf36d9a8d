// A temporary data folder and the built besedka-data run on it, for the
// tests of the data-care commands.
#ifndef BESEDKA_CLI_DATA_DATA_CARE_FIXTURE_H_
#define BESEDKA_CLI_DATA_DATA_CARE_FIXTURE_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "formats/line_list_file.h"
#include "formats/rtf.h"
#include "platform/cp1251.h"
#include "testing/child_process.h"
#include "testing/temp_data_folder.h"

namespace besedka {

namespace fs = std::filesystem;

using Result = ProgramRun;

// The language of the messages comes from here alone, never from the machine
// running the tests.
inline EnvironmentChanges Language(const std::string& lang) {
  return {{"LANG", lang},
          {"LC_ALL", std::nullopt},
          {"LC_MESSAGES", std::nullopt},
          {"LANGUAGE", std::nullopt}};
}

class DataCareTest : public ::testing::Test {
 protected:
  // besedka-data with `args`, in the folder (or in `cwd` below it), speaking
  // lang_. Its home is the folder and XDG_DATA_HOME and BESEDKA_DIR are
  // empty, so that nothing of the test's own environment leads it elsewhere.
  Result Data(const std::vector<std::string>& args, const std::string& cwd = "",
              const std::string& input = "") {
    std::vector<std::string> command = {BESEDKA_DATA};
    command.insert(command.end(), args.begin(), args.end());
    EnvironmentChanges environment = Language(lang_);
    environment.insert({{"HOME", dir_.string()}, {"XDG_DATA_HOME", ""}, {"BESEDKA_DIR", ""}});
    return RunProgram((dir_ / cwd).string(), command, input, {.environment = environment});
  }

  // besedka-data with `args` as Data runs it, but on a pseudo-terminal 60
  // columns wide, through script(1): what the terminal received, standard
  // output and error together, its line ends made "\n" again.
  Result AtATerminal(const std::vector<std::string>& args) {
    std::string line = "stty cols 60 rows 24; exec '" + std::string(BESEDKA_DATA) + "'";
    for (const std::string& arg : args) line += " '" + arg + "'";
    EnvironmentChanges environment = Language(lang_);
    environment.insert({{"HOME", dir_.string()}, {"XDG_DATA_HOME", ""}, {"BESEDKA_DIR", ""}});
    Result run = RunProgram(dir_.string(), {"/usr/bin/script", "-qec", line, "/dev/null"}, "",
                            {.environment = environment});
    for (size_t at = run.out.find("\r\n"); at != std::string::npos; at = run.out.find("\r\n", at)) {
      run.out.erase(at, 1);
    }
    return run;
  }

  // Writes `utf8_rows` to `name` (below the folder) in Windows-1251, as RTF
  // or as plain text.
  void Put(const std::string& name, const std::vector<std::string>& utf8_rows, bool rtf = true) {
    std::vector<std::string> rows;
    for (const std::string& row : utf8_rows) rows.push_back(Utf8ToCp1251(row).text);
    std::string bytes;
    if (rtf) {
      WriteRtf(LineList(rows), &bytes);
    } else {
      EncodePlainText(LineList(rows), &bytes);
    }
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  // The rows of `name` (below the folder) in UTF-8.
  std::vector<std::string> Rows(const std::string& name) {
    LineList list;
    EXPECT_TRUE(DecodeLineList(ReadBytes(dir_ / name), &list)) << name;
    std::vector<std::string> rows = list.ToVector();
    for (std::string& row : rows) row = Cp1251ToUtf8(row);
    return rows;
  }

  // Every file below `folder` and its bytes: to show that nothing changed.
  std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) {
        files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
      }
    }
    return files;
  }

  // The files of a kept copy, without the note of the command that made it,
  // which must be there.
  std::map<std::string, std::string> KeptFiles(const fs::path& kept) {
    std::map<std::string, std::string> files = Snapshot(kept);
    EXPECT_EQ(files.erase(".besedka-kept"), 1u) << kept;
    return files;
  }

  // `out` without its last line, which must name a new kept copy.
  static std::string WithoutKeptLine(const std::string& out) {
    const size_t last = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
    const std::string head = last == std::string::npos ? "" : out.substr(0, last + 1);
    const std::string line = out.substr(head.size());
    EXPECT_TRUE(line.starts_with("The old files ") &&
                line.find(" are kept in Base.bak-") != std::string::npos &&
                line.ends_with(" ('besedka-data undo' puts them back)\n"))
        << out;
    return head;
  }

  // The kept copies beside Base/, oldest first.
  std::vector<fs::path> KeptCopies() {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().starts_with("Base.bak-")) kept.push_back(entry.path());
    }
    std::sort(kept.begin(), kept.end());
    return kept;
  }

  TempDataFolder folder_;
  const fs::path dir_ = folder_.path();
  std::string lang_ = "C.UTF-8";
};

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_DATA_CARE_FIXTURE_H_
