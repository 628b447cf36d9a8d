// A temporary data folder and the built besedka-data run on it, for the
// tests of the data-care commands.
#ifndef BESEDKA_CLI_DATA_DATA_CARE_FIXTURE_H_
#define BESEDKA_CLI_DATA_DATA_CARE_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/line_list_file.h"
#include "platform/rtf.h"

namespace besedka {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

inline std::string ShellQuote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class DataCareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/besedka-care-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    fs::create_directory(dir_ / "Base");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // besedka-data with `args`, in the folder (or in `cwd` below it).
  Result Data(const std::vector<std::string>& args, const std::string& cwd = "") {
    std::string command = "cd " + ShellQuote((dir_ / cwd).string()) +
                          " && HOME=" + ShellQuote(dir_.string()) +
                          " XDG_DATA_HOME= BESEDKA_DIR= " + ShellQuote(BESEDKA_DATA);
    for (const std::string& arg : args) command += " " + ShellQuote(arg);
    const fs::path out = dir_ / ".out";
    const fs::path err = dir_ / ".err";
    command += " > " + ShellQuote(out.string()) + " 2> " + ShellQuote(err.string());
    Result run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadBytes(out);
    run.err = ReadBytes(err);
    fs::remove(out);
    fs::remove(err);
    return run;
  }

  // Writes `utf8_rows` to `name` (below the folder) in Windows-1251, as RTF
  // or as plain text.
  void Put(const std::string& name, const std::vector<std::string>& utf8_rows, bool rtf = true) {
    std::vector<std::string> rows;
    for (const std::string& row : utf8_rows) rows.push_back(Utf8ToCp1251(row).text);
    std::string bytes;
    if (rtf) {
      WriteRtf(rows, &bytes);
    } else {
      EncodePlainText(rows, &bytes);
    }
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  // The rows of `name` (below the folder) in UTF-8.
  std::vector<std::string> Rows(const std::string& name) {
    std::vector<std::string> rows;
    EXPECT_TRUE(DecodeLineList(ReadBytes(dir_ / name), &rows)) << name;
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

  fs::path dir_;
};

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_DATA_CARE_FIXTURE_H_
