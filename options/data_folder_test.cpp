/*
 * Checks the order in which the data folder is chosen, with one table of cases run in a single
 * loop. Each case sets two environment variables and the working folder, all of them state of the
 * whole process, calls ChooseDataFolder once, and compares both the folder and what chose it.
 * ScopedEnv and the saved working folder undo each case before the next begins.
 */
#include "options/data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/temp_data_folder.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable (unsets it for nothing) for the life of the
// object, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied into a string because the setenv or unsetenv below may invalidate the pointer getenv
    // gave.
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataFolderTest, OneRuleChoosesTheFolder) {
  TempDataFolder place;
  // "with-base" holds a Base folder spelt in another letter case; "bare"
  // holds none.
  const std::string with_base = place.PathOf("with-base");
  const std::string bare = place.PathOf("bare");
  fs::create_directories(with_base + "/BASE");
  fs::create_directories(bare);
  const std::string home = place.PathOf("home");

  // An empty optional means not given or unset, which differs from "": the third case needs that
  // difference.
  struct Case {
    const char* name;
    std::optional<std::string> dir, besedka_dir, xdg;
    std::string cwd;
    std::string folder;
    FolderChosenBy by;
  };
  const std::vector<Case> cases = {
      {"--dir wins over all", "/given", "/env", "/xdg", with_base, "/given",
       FolderChosenBy::kOption},
      {"then $BESEDKA_DIR, even where ./Base is",
       {},
       "/env",
       "/xdg",
       with_base,
       "/env",
       FolderChosenBy::kEnvironment},
      {"an empty $BESEDKA_DIR counts as unset",
       {},
       "",
       "/xdg",
       with_base,
       ".",
       FolderChosenBy::kCurrentFolder},
      {"then the current folder when it holds Base/",
       {},
       {},
       "/xdg",
       with_base,
       ".",
       FolderChosenBy::kCurrentFolder},
      {"else the user's folder under $XDG_DATA_HOME",
       {},
       {},
       "/xdg",
       bare,
       "/xdg/besedka",
       FolderChosenBy::kUserFolder},
      {"a relative $XDG_DATA_HOME is ignored",
       {},
       {},
       "xdg",
       bare,
       home + "/.local/share/besedka",
       FolderChosenBy::kUserFolder},
      {"without $XDG_DATA_HOME, under ~/.local/share",
       {},
       {},
       {},
       bare,
       home + "/.local/share/besedka",
       FolderChosenBy::kUserFolder},
  };
  const fs::path start = fs::current_path();
  const ScopedEnv home_env("HOME", home);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These two live for one pass of the loop, so no case sees the variables of the one before.
    const ScopedEnv besedka_dir("BESEDKA_DIR", c.besedka_dir);
    const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    fs::current_path(c.cwd);
    const DataFolderChoice choice = ChooseDataFolder(c.dir);
    // Goes back before the checks, so the working folder is restored whether or not they pass.
    fs::current_path(start);
    EXPECT_EQ(choice.dir, c.folder);
    EXPECT_EQ(choice.by, c.by);
  }
}

}  // namespace
}  // namespace besedka
