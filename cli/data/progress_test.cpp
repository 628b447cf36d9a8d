// The progress bar: its line for a width, and the bar of each long command
// at a terminal, whose last count is the report's.
#include "cli/data/progress.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "cli/data/data_care_fixture.h"

namespace besedka {
namespace {

size_t Columns(std::string_view utf8) {
  size_t width = 0;
  for (char c : utf8) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

size_t Count(std::string_view text, std::string_view piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != text.npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

TEST(ProgressLineTest, FillsTheWidthLessOneColumnAndNeverMore) {
  for (const size_t columns : {40, 80, 200}) {
    for (const std::string counted : {"500000/1000000 rows", "500000/1000000 строк"}) {
      SCOPED_TRACE(std::to_string(columns) + " " + counted);
      const std::string half = ProgressLine(500000, 1000000, counted, 12, "", columns);
      EXPECT_LE(Columns(half), columns - 1) << half;
      if (columns == 40) {
        // No room for a bar worth the name: the numbers alone.
        EXPECT_TRUE(half.starts_with(" 50%  500000/1000000 ")) << half;
        EXPECT_EQ(Count(half, "\u2588"), 0u);
        continue;
      }
      EXPECT_EQ(Columns(half), columns - 1) << half;
      EXPECT_TRUE(half.ends_with("  50%  " + counted + ", 12 s left")) << half;
      const size_t bar = columns - 1 - Columns("  50%  " + counted + ", 12 s left");
      EXPECT_EQ(Count(half, "\u2588"), bar / 2);
      EXPECT_EQ(Count(half, "\u2591"), bar - bar / 2);
      const std::string all = ProgressLine(1000000, 1000000, counted, 0, "saving", columns);
      EXPECT_TRUE(all.ends_with(" 100%  " + counted + ", saving")) << all;
      EXPECT_EQ(Count(all, "\u2591"), 0u);
    }
  }
  EXPECT_EQ(ProgressLine(1, 2, "1/2 rows", -1, "", 1), "");
  EXPECT_EQ(ProgressLine(1, 2, "1/2 rows", -1, "", 8), " 50%  1");
}

// A terminal made narrower while the bar is drawn: the next line fits the
// new width. The bar is drawn by a child whose standard error is a
// pseudo-terminal; the resize's SIGWINCH is raised by hand, as the child has
// no controlling terminal to receive it from.
TEST(ProgressLineTest, ATerminalResizedGetsLinesOfItsNewWidth) {
  int master = -1;
  int slave = -1;
  struct winsize wide = {};
  wide.ws_row = 24;
  wide.ws_col = 100;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &wide), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(slave, STDERR_FILENO);
    {
      Progress progress(true, 10, "%1/%2 rows");
      progress.Show(5);
      struct winsize narrow = wide;
      narrow.ws_col = 50;
      ioctl(slave, TIOCSWINSZ, &narrow);
      raise(SIGWINCH);
      progress.Show(10);  // the last unit is always drawn
    }
    _exit(0);
  }
  close(slave);
  std::string shown;
  char buffer[4096];
  for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
  close(master);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // "\r" line "\033[K", twice, then "\r\033[K" clearing the bar.
  std::vector<std::string> lines;
  for (size_t at = shown.find('\r'); at != std::string::npos; at = shown.find('\r', at + 1)) {
    const size_t end = shown.find("\033[K", at);
    ASSERT_NE(end, std::string::npos) << shown;
    lines.push_back(shown.substr(at + 1, end - at - 1));
  }
  ASSERT_EQ(lines.size(), 3u) << shown;
  EXPECT_EQ(Columns(lines[0]), 99u) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" 50%  5/10 rows")) << lines[0];
  EXPECT_EQ(Columns(lines[1]), 49u) << lines[1];
  EXPECT_TRUE(lines[1].ends_with(" 100%  10/10 rows")) << lines[1];
  EXPECT_EQ(lines[2], "");
}

// Each long command at a terminal 60 columns wide, run by script(1) on a
// pseudo-terminal: every line it draws fits in 59 columns, the last one
// counts every unit, and the report counts the same; with --quiet, no bar.
class ProgressTest : public DataCareTest {
 protected:
  void SetUp() override {
    DataCareTest::SetUp();
    if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "script(1) is missing";
    std::vector<std::string> rows = {"Заголовок"};
    // Rows and lines long enough that their files are worth a bar.
    for (int i = 0; i < kRows; ++i) {
      rows.push_back("ВОПРОС НОМЕР " + std::to_string(i) + " ДЛЯ ПОЛОСЫ?^Ответ на него.;");
    }
    Put("Base/Words.Dat", rows);
    Put("Base/W1.Dat", {"Что?"});
    Put("other.txt", rows, false);
    std::string lines;
    for (int i = 0; i < kRows; ++i) {
      lines += "Фраза номер " + std::to_string(i) + " для полосы" + (i % 2 ? "\n\n" : "\n");
    }
    std::ofstream(dir_ / "lines.txt") << lines;
  }

  static constexpr int kRows = 6000;
};

TEST_F(ProgressTest, TheLastCountIsTheReportsAndNoLineWraps) {
  const std::string n = std::to_string(kRows);
  const std::string all = std::to_string(kRows + 1);
  const struct {
    std::vector<std::string> args;
    std::string counted;  // the bar's last count
    std::string report;   // in the report
  } cases[] = {
      // In this order: teach and merge add rows.
      {{"check"}, n + "/" + n + " question rows", "all " + n + " question rows"},
      {{"stats"}, all + "/" + all + " rows", all + "  the header and " + n + " learned phrases"},
      {{"tidy", "--dry-run"}, all + "/" + all + " rows", "; " + all + " rows"},
      {{"import", "other.txt", "copy.Dat"}, all + "/" + all + " rows", all + " rows saved"},
      {{"export", "--json", "--force", "k.jsonl"}, all + "/" + all + " rows", all + " rows saved"},
      {{"backup", "--force", "b.txt"}, "2/2 files", "Saved 2 files"},
      {{"--force", "--dir", "new", "restore", "b.txt"}, "2/2 files", "Restored new/Base/W1.Dat"},
      {{"teach", "lines.txt"}, n + "/" + n + " lines", ", " + n + " lines: "},
      {{"merge", "other.txt"}, n + "/" + n + " rows", "reading " + n + " rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Result run = AtATerminal(c.args);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string& shown = run.out;
    // The lines drawn, each begun with a carriage return and ended by
    // clearing the rest of the line; the last one clears the bar.
    const size_t end = shown.rfind("\r\033[K");
    ASSERT_NE(end, std::string::npos) << shown;
    std::vector<std::string> drawn;
    for (size_t at = shown.find('\r'); at < end; at = shown.find('\r', at + 1)) {
      const size_t next = shown.find('\r', at + 1);
      std::string line = shown.substr(at + 1, next - at - 1);
      ASSERT_TRUE(line.ends_with("\033[K")) << line;
      line.resize(line.size() - 3);
      EXPECT_LE(Columns(line), 59u) << line;
      drawn.push_back(line);
    }
    ASSERT_FALSE(drawn.empty()) << shown;
    EXPECT_NE(drawn.back().find(" 100%  " + c.counted), std::string::npos) << drawn.back();
    EXPECT_NE(shown.substr(end).find(c.report), std::string::npos) << shown.substr(end);

    std::vector<std::string> quiet = c.args;
    quiet.insert(quiet.begin(), "--quiet");
    EXPECT_EQ(AtATerminal(quiet).out.find('\r'), std::string::npos);
  }
}

}  // namespace
}  // namespace besedka
