/*
 * Connects the program to gettext and reshapes message texts. InitMessages binds the domain to a
 * folder and a code set; Tr and TrN then look texts up in that domain by name, and Fill and
 * UnixPaths work on plain strings without it.
 */
#include "options/messages.h"

#include <libintl.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <filesystem>
#include <system_error>

namespace besedka {
namespace {

constexpr const char* kDomain = "besedka";

// The folder of catalogues: the installed tree's, found from the running
// program (bin/ or libexec/besedka/), else the build's.
std::string LocaleFolder() {
  namespace fs = std::filesystem;
  std::error_code error;
  // The link names the running executable: /usr/bin/x leads to /usr/share/locale by the first
  // candidate, /usr/libexec/besedka/x by the second.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    for (const char* up : {"../share/locale", "../../share/locale"}) {
      const fs::path candidate = program.parent_path() / up;
      if (fs::is_directory(candidate, error)) return candidate.lexically_normal().string();
    }
  }
  return BESEDKA_BUILD_LOCALE_DIR;
}

}  // namespace

void InitMessages() {
  std::setlocale(LC_MESSAGES, "");
  std::setlocale(LC_CTYPE, "");
  bindtextdomain(kDomain, LocaleFolder().c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  textdomain(kDomain);
}

const char* Tr(const char* english) { return dgettext(kDomain, english); }

const char* TrN(const char* one, const char* many, unsigned long n) {
  return dngettext(kDomain, one, many, n);
}

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // One digit only: "%10" is the first value followed by "0". Inserted values are not scanned
    // again, so a "%1" inside one stays.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      const size_t index = static_cast<size_t>(pattern[i + 1] - '1');
      // A number with no value is left in the text as written, "%3" with two values for instance.
      if (index < values.size()) {
        text += values.begin()[index];
        ++i;
        continue;
      }
    }
    text += pattern[i];
  }
  return text;
}

std::string UnixPaths(std::string_view message) {
  std::string text;
  for (size_t i = 0; i < message.size(); ++i) {
    // "D:\" is the folder D of the working folder.
    const bool drive = i + 2 < message.size() && message[i + 1] == ':' && message[i + 2] == '\\' &&
                       std::isalpha(static_cast<unsigned char>(message[i])) &&
                       (i == 0 || message[i - 1] == ' ');
    if (drive) {
      text += message[i];
      text += '/';
      // With the loop's own step this passes all three characters of "D:\".
      i += 2;
    } else {
      text += message[i] == '\\' ? '/' : message[i];
    }
  }
  return text;
}

}  // namespace besedka
