#include "formats/line_list.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

namespace besedka {
namespace {

constexpr size_t kMaxArenaBytes = UINT32_MAX;

// Blocks from a few MB up are mapped by themselves, 2 MB aligned and with
// huge pages asked for: a large list read anew then takes one page fault
// per 2 MB rather than per 4 KB. They grow by mremap, which moves page
// tables instead of bytes, and keep their alignment when moved so that the
// huge pages are not split.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kMappedFrom = size_t{4} << 20;

size_t MappedSize(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

void FreeBlock(void* block, size_t bytes) {
  if (bytes >= kMappedFrom) {
    munmap(block, MappedSize(bytes));
  } else {
    std::free(block);
  }
}

// A fresh mapping of MappedSize(bytes), 2 MB aligned.
void* MapAligned(size_t bytes) {
  const size_t size = MappedSize(bytes);
  void* raw =
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto at = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (at + kHugePage - 1) & ~(kHugePage - 1);
  if (start > at) munmap(raw, start - at);
  if (const size_t tail = at + kHugePage - start; tail > 0) {
    munmap(reinterpret_cast<void*>(start + size), tail);
  }
  void* block = reinterpret_cast<void*>(start);
  madvise(block, size, MADV_HUGEPAGE);  // only advice: without it, small pages
  return block;
}

// Resizes a block of `old_bytes` (nullptr when 0) to hold `new_bytes`
// (more than 0), keeping the bytes both sizes hold; returns the bytes it
// holds now, which may be more. A block is mapped exactly when its size is
// kMappedFrom or more, so that the size tells how to free it.
size_t ResizeBlock(void** block, size_t old_bytes, size_t new_bytes) {
  const bool was_mapped = old_bytes >= kMappedFrom;
  const bool mapped = new_bytes >= kMappedFrom;
  if (!was_mapped && !mapped) {
    void* grown = std::realloc(*block, new_bytes);
    if (grown == nullptr) throw std::bad_alloc();
    *block = grown;
    return new_bytes;
  }
  if (was_mapped && mapped) {
    const size_t old_size = MappedSize(old_bytes), new_size = MappedSize(new_bytes);
    if (new_size < old_size) {
      munmap(static_cast<char*>(*block) + new_size, old_size - new_size);
    } else if (new_size > old_size && mremap(*block, old_size, new_size, 0) == MAP_FAILED) {
      // No room in place: the pages move to the start of a fresh aligned
      // mapping, which the move overlays.
      void* fresh = MapAligned(new_size);
      if (mremap(*block, old_size, old_size, MREMAP_MAYMOVE | MREMAP_FIXED, fresh) == MAP_FAILED) {
        munmap(fresh, new_size);
        throw std::bad_alloc();
      }
      *block = fresh;
    }
    return new_size;
  }
  void* fresh;
  size_t size = new_bytes;
  if (mapped) {
    fresh = MapAligned(new_bytes);
    size = MappedSize(new_bytes);
  } else {
    fresh = std::malloc(new_bytes);
    if (fresh == nullptr) throw std::bad_alloc();
  }
  if (*block != nullptr) std::memcpy(fresh, *block, std::min(old_bytes, new_bytes));
  FreeBlock(*block, old_bytes);
  *block = fresh;
  return size;
}

// Resizes an array of `count` (nullptr when 0) to at least `need` (more
// than 0) elements; returns its new count.
template <typename T>
size_t Resize(T** array, size_t count, size_t need) {
  void* block = *array;
  const size_t bytes = ResizeBlock(&block, count * sizeof(T), need * sizeof(T));
  *array = static_cast<T*>(block);
  return bytes / sizeof(T);
}

// A growth by half again: few moves, and little room left over.
size_t GrownCapacity(size_t capacity, size_t need) {
  return std::max(need, capacity + capacity / 2 + 16);
}

}  // namespace

uint64_t LineList::NewStamp() {
  // Each thread takes stamps a block at a time: a list read row by row
  // renews its stamp at every row.
  constexpr uint64_t kBlock = 1 << 16;
  static std::atomic<uint64_t> next{1};
  thread_local uint64_t at = 0, end = 0;
  if (at == end) {
    at = next.fetch_add(kBlock, std::memory_order_relaxed);
    end = at + kBlock;
  }
  return at++;
}

LineList::LineList(std::initializer_list<std::string_view> rows) {
  size_t bytes = 0;
  for (std::string_view row : rows) bytes += row.size();
  Reserve(rows.size(), bytes);
  for (std::string_view row : rows) AddRow(row);
}

LineList::LineList(const std::vector<std::string>& rows) {
  size_t bytes = 0;
  for (const std::string& row : rows) bytes += row.size();
  Reserve(rows.size(), bytes);
  for (const std::string& row : rows) AddRow(row);
}

LineList::LineList(const LineList& other) { Append(other); }

LineList::LineList(LineList&& other) noexcept
    : bytes_(other.bytes_),
      used_(other.used_),
      capacity_(other.capacity_),
      waste_(other.waste_),
      rows_(other.rows_),
      count_(other.count_),
      row_capacity_(other.row_capacity_) {
  other.bytes_ = nullptr;
  other.rows_ = nullptr;
  other.used_ = other.capacity_ = other.waste_ = other.count_ = other.row_capacity_ = 0;
  other.Touch();
}

LineList& LineList::operator=(const LineList& other) {
  if (this != &other) {
    // Blocks large enough, and not far too large, are kept: a list given
    // the same rows again and again (a save held back at every turn) then
    // takes no fresh pages from the system, each a fault to fill.
    const size_t bytes = other.TextBytes();
    if (capacity_ < bytes || capacity_ / 2 > bytes || row_capacity_ < other.count_ ||
        row_capacity_ / 2 > other.count_) {
      Free();
    } else {
      used_ = waste_ = count_ = 0;
    }
    Append(other);
  }
  Touch();
  return *this;
}

LineList& LineList::operator=(LineList&& other) noexcept {
  if (this != &other) {
    Free();
    bytes_ = other.bytes_;
    used_ = other.used_;
    capacity_ = other.capacity_;
    waste_ = other.waste_;
    rows_ = other.rows_;
    count_ = other.count_;
    row_capacity_ = other.row_capacity_;
    other.bytes_ = nullptr;
    other.rows_ = nullptr;
    other.used_ = other.capacity_ = other.waste_ = other.count_ = other.row_capacity_ = 0;
  }
  Touch();
  other.Touch();
  return *this;
}

LineList::~LineList() { Free(); }

void LineList::Free() {
  FreeBlock(bytes_, capacity_);
  FreeBlock(rows_, row_capacity_ * sizeof(Row));
  bytes_ = nullptr;
  rows_ = nullptr;
  used_ = capacity_ = waste_ = count_ = row_capacity_ = 0;
}

void LineList::GrowBytes(size_t need) {
  if (need <= capacity_) return;
  const size_t capacity = std::min(GrownCapacity(capacity_, need), std::max(need, kMaxArenaBytes));
  // The arena's offsets are 32-bit: room past them is never given out.
  capacity_ = std::min(Resize(&bytes_, capacity_, capacity), std::max(capacity, kMaxArenaBytes));
}

void LineList::GrowBytesAtEnd(size_t bytes) {
  if (used_ + bytes > kMaxArenaBytes) throw std::length_error("a line list past 4 GB");
  GrowBytes(used_ + bytes);
}

void LineList::GrowRows(size_t need) {
  if (need <= row_capacity_) return;
  const size_t capacity = GrownCapacity(row_capacity_, need);
  row_capacity_ = Resize(&rows_, row_capacity_, capacity);
}

void LineList::Reserve(size_t rows, size_t bytes) {
  GrowRows(count_ + rows);
  GrowBytes(std::min(used_ + bytes, std::max(used_, kMaxArenaBytes)));
}

void LineList::ShrinkToFit() {
  if (waste_ > 0) Compact(0);
  if (capacity_ > used_ && used_ > 0) {
    capacity_ = std::min(Resize(&bytes_, capacity_, used_), std::max(used_, kMaxArenaBytes));
  }
  if (row_capacity_ > count_ && count_ > 0) {
    row_capacity_ = Resize(&rows_, row_capacity_, count_);
  }
}

uint32_t LineList::Store(std::string_view bytes) {
  if (used_ + bytes.size() > capacity_) {
    // The bytes may be a row of this very list, which growing would move.
    const std::less<const char*> before;
    const bool inside =
        bytes_ != nullptr && !before(bytes.data(), bytes_) && before(bytes.data(), bytes_ + used_);
    const size_t at = inside ? static_cast<size_t>(bytes.data() - bytes_) : 0;
    if (used_ + bytes.size() > kMaxArenaBytes) {
      if (inside) {
        // Compaction moves it too: kept aside.
        const std::string copy(bytes);
        return Store(copy);
      }
      if (waste_ > 0) Compact(bytes.size());
      if (used_ + bytes.size() > kMaxArenaBytes) {
        throw std::length_error("a line list past 4 GB");
      }
    }
    GrowBytes(used_ + bytes.size());
    if (inside) bytes = std::string_view(bytes_ + at, bytes.size());
  }
  const size_t start = used_;
  if (!bytes.empty()) std::memmove(bytes_ + start, bytes.data(), bytes.size());
  used_ += bytes.size();
  return static_cast<uint32_t>(start);
}

void LineList::AddRow(std::string_view row) {
  Touch();
  GrowRows(count_ + 1);
  const uint32_t start = Store(row);
  rows_[count_++] = Row{start, static_cast<uint32_t>(row.size())};
}

void LineList::Add(std::string_view text) {
  if (text.find_first_of("\r\n") == std::string_view::npos) {
    AddRow(text);
    return;
  }
  // A text that is only line breaks still adds the empty pieces before them.
  Touch();
  SplitLines(text, this);
}

void LineList::Append(const LineList& other) {
  if (&other == this) {
    const LineList copy(other);
    Append(copy);
    return;
  }
  Touch();
  Reserve(other.count_, other.TextBytes());
  for (std::string_view row : other) AddRow(row);
}

void LineList::Set(size_t i, std::string_view row) {
  Touch();
  Row& r = rows_[i];
  if (row.size() <= r.size) {
    // In place: the rest of the old bytes become waste.
    if (!row.empty()) std::memmove(bytes_ + r.start, row.data(), row.size());
    const size_t freed = r.size - row.size();
    r.size = static_cast<uint32_t>(row.size());
    Wasted(freed);
    return;
  }
  const uint32_t old_size = r.size;
  const uint32_t start = Store(row);  // may compact: rows_[i] is read again
  rows_[i] = Row{start, static_cast<uint32_t>(row.size())};
  Wasted(old_size);
}

void LineList::Insert(size_t i, std::string_view row) {
  Touch();
  GrowRows(count_ + 1);
  const uint32_t start = Store(row);
  std::memmove(rows_ + i + 1, rows_ + i, (count_ - i) * sizeof(Row));
  rows_[i] = Row{start, static_cast<uint32_t>(row.size())};
  ++count_;
}

void LineList::Delete(size_t i) {
  Touch();
  if (i >= count_) return;
  const size_t freed = rows_[i].size;
  std::memmove(rows_ + i, rows_ + i + 1, (count_ - i - 1) * sizeof(Row));
  --count_;
  Wasted(freed);
}

void LineList::DeleteMarked(const std::vector<bool>& marked) {
  Touch();
  size_t kept = 0;
  size_t freed = 0;
  for (size_t i = 0; i < count_; ++i) {
    if (i < marked.size() && marked[i]) {
      freed += rows_[i].size;
    } else {
      rows_[kept++] = rows_[i];
    }
  }
  count_ = kept;
  Wasted(freed);
}

void LineList::Truncate(size_t count) {
  Touch();
  if (count >= count_) return;
  size_t freed = 0;
  for (size_t i = count; i < count_; ++i) freed += rows_[i].size;
  count_ = count;
  Wasted(freed);
}

void LineList::Clear() {
  Touch();
  Free();
}

void LineList::ClearKeepingPending(size_t pending) {
  Touch();
  // Only a row begun since the last call moves: each byte moves once.
  if (pending > 0 && used_ > 0) std::memmove(bytes_, bytes_ + used_, pending);
  used_ = waste_ = count_ = 0;
}

void LineList::Wasted(size_t bytes) {
  waste_ += bytes;
  if (count_ == 0) {
    used_ = waste_ = 0;
  } else if (waste_ > used_ / 2) {
    Compact(0);
  }
}

void LineList::Compact(size_t extra_bytes) {
  const size_t live = used_ - waste_;
  char* fresh = nullptr;
  const size_t capacity = Resize(&fresh, 0, std::max<size_t>(live + extra_bytes, 1));
  size_t at = 0;
  for (size_t i = 0; i < count_; ++i) {
    Row& r = rows_[i];
    if (r.size > 0) std::memcpy(fresh + at, bytes_ + r.start, r.size);
    r.start = static_cast<uint32_t>(at);
    at += r.size;
  }
  FreeBlock(bytes_, capacity_);
  bytes_ = fresh;
  used_ = live;
  capacity_ = std::min(capacity, std::max(live + extra_bytes, kMaxArenaBytes));
  waste_ = 0;
}

std::string LineList::Text() const {
  std::string text;
  text.reserve(TextBytes() + 2 * count_);
  for (std::string_view row : *this) {
    text += row;
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> LineList::ToVector() const { return {begin(), end()}; }

bool operator==(const LineList& a, const LineList& b) {
  if (a.count_ != b.count_) return false;
  for (size_t i = 0; i < a.count_; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

bool operator==(const LineList& a, const std::vector<std::string>& b) {
  if (a.count_ != b.size()) return false;
  for (size_t i = 0; i < a.count_; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

namespace {

template <typename Sink>
void Split(std::string_view text, Sink add) {
  size_t start = 0;
  const size_t n = text.size();
  while (start < n) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      add(text.substr(start));
      return;
    }
    add(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1);
  }
}

}  // namespace

void SplitLines(std::string_view text, LineList* out) {
  Split(text, [out](std::string_view row) { out->AddRow(row); });
}

void SplitLines(std::string_view text, std::vector<std::string>* out) {
  Split(text, [out](std::string_view row) { out->emplace_back(row); });
}

}  // namespace besedka
