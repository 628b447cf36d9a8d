/*
 * Gives a test a throwaway folder on the real file system. The constructor makes it with its Base
 * subfolder, which a test then fills with generated files or replaces with a copy of another
 * folder; the destructor deletes it all. Generated text is converted to Windows-1251 before it is
 * written, and from there bytes are stored and read back unchanged.
 */
#include "testing/temp_data_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/data_files.h"
#include "testing/text.h"

namespace besedka {

namespace fs = std::filesystem;

namespace {

// A data file's path relative to the working folder, from the program's
// path for it ("Base\Words.Dat" -> "Base/Words.Dat").
std::string InFolder(std::string_view program_path) {
  std::string path(program_path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TempDataFolder::TempDataFolder() {
  // mkdtemp overwrites the X's in place with a unique ending, so the name must be a writable
  // array.
  char name[] = "/tmp/besedka-test-XXXXXX";
  if (mkdtemp(name) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = name;
  fs::create_directory(path_ + "/Base");
}

TempDataFolder::~TempDataFolder() {
  // A test may have left a folder read-only, the folder itself included.
  std::error_code error;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
  // The loop body restores a folder's permissions before the iterator steps down into it; a closed
  // folder could otherwise be neither listed nor emptied, except by root.
  for (const auto& entry : fs::recursive_directory_iterator(path_, error)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(path_, error);
}

void TempDataFolder::Fill(int question_rows) {
  std::string words = W("Заголовок: вопрос^ответ;ответ;") + "\r\n";
  std::string statements = W("Понятно.") + "\r\n";
  for (int i = 0; i < question_rows; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%05d", i);
    words += W("СТРОКА ") + number + ".^" + W("Ответ ") + std::to_string(i) + ".;\r\n";
    // With 15 rows, i = 0, 7 and 14 are taken: "Строка 00014." then leads to the question row
    // "СТРОКА 00014.", whose answer is "Ответ 14.".
    if (i % 7 == 0) statements += W("Строка ") + number + ".\r\n";
  }
  Write(InFolder(kKnowledgeBaseFile), words);
  Write(InFolder(kStatementPoolFile), statements);
  Write(InFolder(kQuestionPoolFile), W("Что-что?\r\nА ты как думаешь?\r\n"));
  Write(InFolder(kRepeatRepliesFile), W("Ты повторяешься.\r\n"));
  Write(InFolder(kAbuseRepliesFile), W("Не груби.\r\n"));
  Write(InFolder(kLongPhraseRepliesFile), W("Слишком длинно.\r\n"));
  Write(InFolder(kRemarkFile), W("Ну что же ты молчишь?\r\n"));
  Write(InFolder(kConversationLogFile), "");
}

void TempDataFolder::CopyBase(const std::string& from) const {
  // By default fs::copy fails on a file that already exists, so the old Base has to go first.
  fs::remove_all(PathOf("Base"));
  fs::copy(from, PathOf("Base"));
}

void TempDataFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(PathOf(name), std::ios::binary | std::ios::trunc) << bytes;
}

std::string TempDataFolder::Read(const std::string& name) const { return ReadBytes(PathOf(name)); }

bool TempDataFolder::Exists(const std::string& name) const {
  std::error_code error;
  // Looks at the link itself, so a symbolic link whose target is gone still counts.
  return fs::exists(fs::symlink_status(PathOf(name), error));
}

std::map<std::string, std::string> TempDataFolder::Snapshot() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(path_ + "/Base")) {
    const std::string name = entry.path().filename().string();
    // A folder or other non-regular entry keeps its name with empty bytes, so comparing two
    // snapshots still shows it come or go.
    files[name] = entry.is_regular_file() ? Read("Base/" + name) : std::string();
  }
  return files;
}

void TempDataFolder::OpenToEveryone() const {
  const fs::perms all = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
  fs::permissions(path_, all);
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    // Folders keep the execute bits, without which they cannot be entered; files end up as 0666.
    fs::permissions(entry.path(), entry.is_directory()
                                      ? all
                                      : all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                fs::perms::others_exec));
  }
}

}  // namespace besedka
