/*
 * Builds a throwaway folder tree under /tmp, then fills, inspects and removes it. The path made in
 * the constructor is the only state; the other methods go to the disk below it each time, so what
 * a program under test changes shows up in the next Read or Snapshot. Russian text passes through
 * W first, because the data files hold Windows-1251 bytes.
 */
#include "reliability/data_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cp1251.h"

namespace besedka {

namespace fs = std::filesystem;

std::string W(const std::string& utf8) { return Utf8ToCp1251(utf8).text; }

DataFolder::DataFolder() {
  // mkdtemp overwrites the six X characters in place, so this must be a writable array, not a
  // pointer to a literal.
  char name[] = "/tmp/besedka-reliability-XXXXXX";
  if (mkdtemp(name) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = name;
  fs::create_directory(path_ + "/Base");
}

DataFolder::~DataFolder() {
  // A test may have left a folder read-only.
  std::error_code error;
  // A folder gets its rights back before the iterator steps into it, so one left unreadable can
  // still be entered and emptied.
  for (const auto& entry : fs::recursive_directory_iterator(path_, error)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(path_, error);
}

void DataFolder::Fill(int question_rows) {
  std::string words = W("Заголовок: вопрос^ответ;ответ;") + "\r\n";
  std::string statements = W("Понятно.") + "\r\n";
  for (int i = 0; i < question_rows; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%05d", i);
    words += W("СТРОКА ") + number + ".^" + W("Ответ ") + std::to_string(i) + ".;\r\n";
    // With 15 rows, i = 0, 7 and 14 pass, which adds three statements after the first one.
    if (i % 7 == 0) statements += W("Строка ") + number + ".\r\n";
  }
  Write("Base/Words.Dat", words);
  Write("Base/W2.Dat", statements);
  Write("Base/W1.Dat", W("Что-что?\r\nА ты как думаешь?\r\n"));
  Write("Base/Povtor.Dat", W("Ты повторяешься.\r\n"));
  Write("Base/X.Dat", W("Не груби.\r\n"));
  Write("Base/BigString.Dat", W("Слишком длинно.\r\n"));
  Write("Base/Pause.Dat", W("Ну что же ты молчишь?\r\n"));
  Write("Base/Log.Tavrin", "");
}

void DataFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(PathOf(name), std::ios::binary | std::ios::trunc) << bytes;
}

std::string DataFolder::Read(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool DataFolder::Exists(const std::string& name) const {
  std::error_code error;
  // Links are not followed, so a link whose target is gone still counts as existing.
  return fs::exists(fs::symlink_status(PathOf(name), error));
}

std::map<std::string, std::string> DataFolder::Snapshot() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(path_ + "/Base")) {
    const std::string name = entry.path().filename().string();
    // An entry that is not a regular file keeps its name in the result, with empty bytes.
    files[name] = entry.is_regular_file() ? Read("Base/" + name) : std::string();
  }
  return files;
}

void DataFolder::OpenToEveryone() const {
  const fs::perms all = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
  // The iterator below yields only what lies inside, so the folder itself is opened here.
  fs::permissions(path_, all);
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    fs::permissions(entry.path(), entry.is_directory()
                                      ? all
                                      : all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                fs::perms::others_exec));
  }
}

}  // namespace besedka
