/*
 * Runs a table of command lines through ReadCommandLine and compares the exit status, the standard
 * error text and what was read. Callbacks in the rules record their calls in local flags, so each
 * row shows which options were acted on before reading ended.
 */
#include "options/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace besedka {
namespace {

TEST(CommandLineTest, ReadsTheOptionsEveryProgramHasAndItsOwn) {
  struct Case {
    std::vector<std::string> words;  // after the program's name
    bool takes_arguments;
    std::optional<int> status;
    std::string err;  // standard error
    std::optional<std::string> dir = {};
    std::vector<std::string> arguments = {};
    bool json = false, force = false, helped = false;
  };
  const std::string kTry = "Try 'prog --help' for more information.\n";
  // Words are read from left to right and the first one that ends the program decides: "--help"
  // before "--bogus" gives 0 and no message, while "--bogus=1" before "--help" gives 2, named
  // without its "=1".
  const std::vector<Case> cases = {
      {{"-d", "X", "--json", "a", "b"}, true, {}, "", "X", {"a", "b"}, true, false, false},
      {{"a", "--dir=X", "-f"}, true, {}, "", "X", {"a"}, false, true, false},
      {{"--force", "--", "-f", "--json"}, true, {}, "", {}, {"-f", "--json"}, false, true, false},
      {{"--json", "--help", "--bogus"}, false, 0, "", {}, {}, true, false, true},
      {{"--bogus=1", "--help"}, false, 2, "prog: unknown option '--bogus'\n" + kTry},
      {{"-x"}, true, 2, "prog: unknown option '-x'\n" + kTry},
      {{"--dir"}, false, 2, "prog: option '--dir' needs a value\n" + kTry},
      {{"-d"}, false, 2, "prog: option '-d' needs a value\n" + kTry},
      {{"--json", "word"}, false, 2, "prog: unexpected argument 'word'\n" + kTry},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& word : c.words) trace += word + " ";
    SCOPED_TRACE(trace);
    // Declared inside the loop so that no flag set by one row carries over to the next.
    bool json = false, force = false, helped = false;
    const CommandLineRules rules = {
        .program = "prog",
        .own = {{"json", 0, [&] { json = true; }}, {"force", 'f', [&] { force = true; }}},
        .print_help = [&] { helped = true; },
        .takes_arguments = c.takes_arguments,
    };
    std::vector<std::string> words = {"prog"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    // Pointers are taken only once `words` is complete, since growing it could move the strings.
    // getopt_long may reorder these pointers.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    CommandLine line;
    testing::internal::CaptureStderr();
    const std::optional<int> status =
        ReadCommandLine(rules, static_cast<int>(words.size()), argv.data(), &line);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(helped, c.helped);
    // A row with a status ends here, so its later fields, such as `json`, are not compared.
    if (c.status) continue;
    EXPECT_EQ(line.dir, c.dir);
    EXPECT_EQ(line.arguments, c.arguments);
    EXPECT_EQ(json, c.json);
    EXPECT_EQ(force, c.force);
  }
}

}  // namespace
}  // namespace besedka
