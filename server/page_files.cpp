/*
 * Finds the built-in page file for a request path by exact match in a table made from
 * EmbeddedPageFiles().
 */
#include "server/page_files.h"

#include <map>
#include <string>

namespace besedka {
namespace {

const char* ContentTypeOf(std::string_view name) {
  if (name.ends_with(".html")) return "text/html; charset=utf-8";
  if (name.ends_with(".css")) return "text/css; charset=utf-8";
  if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace

const PageFile* FindPageFile(std::string_view path) {
  // Filled once, on the first call, and never changed, so the returned pointers stay valid;
  // std::less<> lets find() take the string_view without a copy.
  static const std::map<std::string, PageFile, std::less<>> files = [] {
    std::map<std::string, PageFile, std::less<>> by_path;
    for (const EmbeddedFile& file : EmbeddedPageFiles()) {
      // "page.css" becomes "/page.css", but "index.html" is keyed only as "/", so "/index.html"
      // finds nothing.
      const std::string path = file.name == "index.html" ? "/" : "/" + std::string(file.name);
      by_path[path] = PageFile{file.bytes, ContentTypeOf(file.name)};
    }
    return by_path;
  }();
  auto it = files.find(path);
  return it == files.end() ? nullptr : &it->second;
}

}  // namespace besedka
