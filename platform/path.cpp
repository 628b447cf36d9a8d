/*
 * Turns a Windows-style path into one for a file system that tells letter case apart. ResolvePath
 * converts it to UTF-8, cuts it into components and walks down from the working folder, with
 * MatchComponent looking up each name in the folder resolved so far. The order matters: a lookup
 * needs the real spelling of the folders before it.
 */
#include "platform/path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <string_view>
#include <vector>

#include "platform/cp1251.h"

namespace besedka {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link still counts as an existing name.
  return lstat(path.c_str(), &st) == 0;
}

// A component folded for a comparison without regard to letter case: Latin
// and Cyrillic capitals become small letters; other characters stay.
std::u32string Fold(std::string_view utf8) {
  std::u32string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp = b;
    size_t len = 1;
    // Only two-byte sequences are decoded, enough for the Cyrillic folded below; bytes of longer
    // ones pass singly and compare as they are.
    if (b >= 0xC0 && b < 0xE0 && i + 1 < utf8.size()) {
      cp = ((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
      len = 2;
    }
    if (cp >= 'A' && cp <= 'Z') cp += 0x20;
    if (cp >= 0x0410 && cp <= 0x042F) cp += 0x20;
    // These capitals have their small letters 0x50 further on: Ё, U+0401, becomes U+0451.
    if (cp >= 0x0400 && cp <= 0x040F) cp += 0x50;
    out.push_back(cp);
    i += len;
  }
  return out;
}

// The name in `dir` that equals `name` without regard to letter case, or
// `name` itself when there is none.
std::string MatchComponent(const std::string& dir, const std::string& name) {
  const std::string exact = dir.empty() ? name : dir + "/" + name;
  // An exact spelling wins over names that differ only in case, and spares the directory scan.
  if (Exists(exact)) return name;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return name;
  const std::u32string wanted = Fold(name);
  std::string found = name;
  while (dirent* entry = readdir(d)) {
    if (Fold(entry->d_name) == wanted) {
      found = entry->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

std::string ResolvePath(const std::string& program_path, const std::string& working_dir) {
  const std::string path = Cp1251ToUtf8(program_path);
  std::string_view rest = path;
  std::string resolved;
  if (rest.starts_with('/')) {
    return path;
  }
  resolved = working_dir;
  std::vector<std::string> components;
  // `D:\Txt.Dat` gives `D` and leaves `\Txt.Dat`, whose leading separator makes an empty part that
  // is dropped below.
  if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
    components.emplace_back(rest.substr(0, 1));
    rest.remove_prefix(2);
  }
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view part = rest.substr(start, end - start);
    if (!part.empty() && part != ".") components.emplace_back(part);
    start = end + 1;
  }
  for (const auto& component : components) {
    const std::string name = component == ".." ? component : MatchComponent(resolved, component);
    resolved = resolved.empty() ? name : resolved + "/" + name;
  }
  return resolved;
}

}  // namespace besedka
