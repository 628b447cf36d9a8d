// The page the server serves (index.html, page.css, page.js): built into
// the program from server/page/, so that no path a request names ever
// reaches the file system.
#ifndef BESEDKA_SERVER_PAGE_FILES_H_
#define BESEDKA_SERVER_PAGE_FILES_H_

#include <string_view>
#include <vector>

namespace besedka {

struct EmbeddedFile {
  std::string_view name;   // as in server/page/, e.g. "page.js"
  std::string_view bytes;  // the file's bytes, as written (UTF-8)
};

// Every page file; generated at build time.
const std::vector<EmbeddedFile>& EmbeddedPageFiles();

// A page file as served: the request path, its bytes and its Content-Type.
struct PageFile {
  std::string_view bytes;
  const char* content_type;
};

// The file for the request path `path` ("/" is index.html, "/page.css",
// "/page.js"); null for any other path.
const PageFile* FindPageFile(std::string_view path);

}  // namespace besedka

#endif  // BESEDKA_SERVER_PAGE_FILES_H_
