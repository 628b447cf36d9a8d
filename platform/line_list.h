// An ordered list of text lines numbered from 0: the form of every data file
// and of the hidden buffers of the main window.
#ifndef BESEDKA_PLATFORM_LINE_LIST_H_
#define BESEDKA_PLATFORM_LINE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// Lines hold Windows-1251 bytes and never a line break.
class LineList {
 public:
  LineList() = default;
  LineList(std::initializer_list<std::string> lines) : lines_(lines) {}
  explicit LineList(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  LineList(const LineList& other) : lines_(other.lines_) {}
  LineList(LineList&& other) noexcept : lines_(std::move(other.lines_)) { other.Touch(); }
  LineList& operator=(const LineList& other);
  LineList& operator=(LineList&& other) noexcept;

  size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](size_t i) const { return lines_[i]; }
  const std::string& Last() const { return lines_.back(); }

  // Appends `text` at the end; a text holding line breaks (CR LF, CR or LF)
  // adds one line per piece, so "a\r\n." adds "a" and ".".
  void Add(std::string_view text);
  // Deletes line `i`; does nothing when there is no such line.
  void Delete(size_t i);
  void Clear() {
    Touch();
    lines_.clear();
  }

  // Every line followed by CR LF.
  std::string Text() const;

  // Counts as a change: do not keep the reference past the next call of a
  // Disk, which may have taken note of the list's stamp.
  std::vector<std::string>& lines() {
    Touch();
    return lines_;
  }
  const std::vector<std::string>& lines() const { return lines_; }

  // A number no other list has had, renewed by every call that may change
  // the lines: equal stamps mean the very same lines. The disk's cache uses
  // it to know that a list still holds a file as loaded or saved.
  uint64_t stamp() const { return stamp_; }

  friend bool operator==(const LineList& a, const LineList& b) { return a.lines_ == b.lines_; }

 private:
  static uint64_t NewStamp();
  void Touch() { stamp_ = NewStamp(); }

  std::vector<std::string> lines_;
  uint64_t stamp_ = NewStamp();
};

// Splits `text` at CR LF, lone CR and lone LF into `out` (appending). A line
// break at the very end adds no empty line; an empty text adds nothing.
void SplitLines(std::string_view text, std::vector<std::string>* out);

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_LINE_LIST_H_
