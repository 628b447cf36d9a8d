// An ordered list of text lines numbered from 0: the form of every data file
// and of the hidden buffers of the main window.
#ifndef BESEDKA_FORMATS_LINE_LIST_H_
#define BESEDKA_FORMATS_LINE_LIST_H_

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {

// Lines hold Windows-1251 bytes and never a line break.
//
// The rows live in one byte arena, each known by its offset and size there;
// a row costs its bytes and 8 more. Rows are added at the arena's end; a
// deleted or replaced row's bytes stay behind as waste until the waste passes
// half the arena, when the live rows are copied into a fresh one. Both
// blocks grow with realloc, which for large blocks moves pages instead of
// copying them. Offsets are 32-bit: an arena past 4 GB is refused
// (std::length_error) rather than wrapped.
//
// A row given out (operator[], Last, iteration) is a view into the arena,
// valid until the next call that may change the list.
class LineList {
 public:
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using reference = std::string_view;
    using pointer = void;

    Iterator() = default;
    Iterator(const LineList* list, size_t i) : list_(list), i_(i) {}
    std::string_view operator*() const { return (*list_)[i_]; }
    std::string_view operator[](difference_type n) const {
      return (*list_)[i_ + static_cast<size_t>(n)];
    }
    Iterator& operator++() { return ++i_, *this; }
    Iterator operator++(int) { return Iterator(list_, i_++); }
    Iterator& operator--() { return --i_, *this; }
    Iterator operator--(int) { return Iterator(list_, i_--); }
    Iterator& operator+=(difference_type n) { return i_ += static_cast<size_t>(n), *this; }
    Iterator& operator-=(difference_type n) { return i_ -= static_cast<size_t>(n), *this; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.i_ <=> b.i_; }

   private:
    const LineList* list_ = nullptr;
    size_t i_ = 0;
  };

  using value_type = std::string_view;
  using iterator = Iterator;
  using const_iterator = Iterator;

  LineList() = default;
  LineList(std::initializer_list<std::string_view> rows);
  explicit LineList(const std::vector<std::string>& rows);
  LineList(const LineList& other);
  LineList(LineList&& other) noexcept;
  LineList& operator=(const LineList& other);
  LineList& operator=(LineList&& other) noexcept;
  ~LineList();

  size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  std::string_view operator[](size_t i) const { return {bytes_ + rows_[i].start, rows_[i].size}; }
  std::string_view Last() const { return (*this)[count_ - 1]; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, count_); }

  // Appends `text` at the end; a text holding line breaks (CR LF, CR or LF)
  // adds one line per piece, so "a\r\n." adds "a" and ".".
  void Add(std::string_view text);
  // Appends `row` as one line, as it is: the caller knows it holds no break.
  void AddRow(std::string_view row);
  void Append(const LineList& other);
  // Replaces line `i` (which must exist) with `row`.
  void Set(size_t i, std::string_view row);
  // Inserts `row` before line `i` (at most Count()).
  void Insert(size_t i, std::string_view row);
  // Deletes line `i`; does nothing when there is no such line.
  void Delete(size_t i);
  // Keeps the first `count` lines.
  void Truncate(size_t count);
  // Deletes every line `i` with `marked[i]` (lines past its end stay), the
  // others keeping their order: many deletions for the cost of one pass.
  void DeleteMarked(const std::vector<bool>& marked);
  // Deletes every line and gives the memory back.
  void Clear();
  // Deletes every line but keeps the memory, for a list about to be filled
  // again: pages already in use need not be faulted in anew.
  void ClearKeepingRoom() {
    Touch();
    used_ = waste_ = count_ = 0;
  }

  // For a reader that writes rows in place: the arena's end, with room for
  // at least `bytes` bytes (`*room` gets all there is). Valid until the
  // next change but AddRowInPlace.
  char* RoomAtEnd(size_t bytes, size_t* room) {
    if (used_ + bytes > capacity_) GrowBytesAtEnd(bytes);
    *room = capacity_ - used_;
    return bytes_ + used_;
  }
  // Makes the first `size` bytes at RoomAtEnd's pointer the last line.
  void AddRowInPlace(size_t size) {
    Touch();
    if (count_ == row_capacity_) GrowRows(count_ + 1);
    rows_[count_++] = Row{static_cast<uint32_t>(used_), static_cast<uint32_t>(size)};
    used_ += size;
  }
  // For such a reader that hands its rows on as it goes: deletes every line
  // but keeps the memory and the first `pending` bytes at RoomAtEnd's
  // pointer (the row it is writing), which move to the arena's start.
  void ClearKeepingPending(size_t pending);

  // Room for `rows` more lines of `bytes` more bytes in all, so that adding
  // them moves nothing. Room never written costs no memory for large lists.
  void Reserve(size_t rows, size_t bytes);
  // Gives back the room no line uses (the waste of deleted lines included).
  void ShrinkToFit();

  // Every line followed by CR LF.
  std::string Text() const;
  std::vector<std::string> ToVector() const;
  // The lines' bytes in all, without line breaks.
  size_t TextBytes() const { return used_ - waste_; }
  // The arena's bytes in use, the waste of deleted lines included.
  size_t ArenaBytes() const { return used_; }

  // A number no other list has had, renewed by every call that may change
  // the lines: equal stamps mean the very same lines. The disk's cache uses
  // it to know that a list still holds a file as loaded or saved.
  uint64_t stamp() const { return stamp_; }

  friend bool operator==(const LineList& a, const LineList& b);
  friend bool operator==(const LineList& a, const std::vector<std::string>& b);

 private:
  struct Row {
    uint32_t start;
    uint32_t size;
  };

  static uint64_t NewStamp();
  void Touch() { stamp_ = NewStamp(); }
  // Appends `bytes` (which may lie in the arena itself) to the arena and
  // returns where they begin.
  uint32_t Store(std::string_view bytes);
  void GrowBytes(size_t need);
  void GrowBytesAtEnd(size_t bytes);
  void GrowRows(size_t need);
  void Wasted(size_t bytes);
  void Compact(size_t extra_bytes);
  void Free();

  char* bytes_ = nullptr;  // malloc'd
  size_t used_ = 0;        // bytes of the arena in use, waste included
  size_t capacity_ = 0;
  size_t waste_ = 0;     // bytes of no row
  Row* rows_ = nullptr;  // malloc'd
  size_t count_ = 0;
  size_t row_capacity_ = 0;
  uint64_t stamp_ = NewStamp();
};

// Splits `text` at CR LF, lone CR and lone LF into `out` (appending). A line
// break at the very end adds no empty line; an empty text adds nothing.
void SplitLines(std::string_view text, LineList* out);
void SplitLines(std::string_view text, std::vector<std::string>* out);

}  // namespace besedka

#endif  // BESEDKA_FORMATS_LINE_LIST_H_
