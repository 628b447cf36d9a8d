// RealDisk's row files: what a turn needs of an answer pool (a row drawn at
// random, whether a phrase is there, a phrase added) without holding its
// rows, which would cost as much memory as the knowledge base's half.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <memory>
#include <utility>

#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/line_list_file.h"
#include "platform/path.h"
#include "platform/real_disk.h"
#include "platform/rtf.h"
#include "platform/rtf_file.h"

namespace besedka {

// Rows found by their hashes; a row is read from the file when one is asked
// for or its hash matches a text looked for.
class RealRowFile : public RowFile {
 public:
  RealRowFile(RealDisk* disk, std::string path, std::string file,
              std::shared_ptr<RealDisk::RowHashes> hashes)
      : disk_(disk), path_(std::move(path)), file_(std::move(file)), hashes_(std::move(hashes)) {}

  size_t Count() const override { return hashes_->hashes.size() + added_.Count(); }

  std::string Row(size_t row) override {
    const size_t in_file = hashes_->hashes.size();
    if (row >= in_file) return std::string(added_[row - in_file]);
    std::string found;
    if (disk_->ReadSavedRow(file_, hashes_->identity, row, &found)) return found;
    size_t at = 0;
    struct stat st;
    disk_->ReadRows(
        path_, file_,
        [&](std::string_view text) {
          if (at++ < row) return true;
          found = text;
          return false;
        },
        &st);
    return found;
  }

  bool Holds(std::string_view text, size_t first) override {
    const std::vector<uint32_t>& hashes = hashes_->hashes;
    const uint32_t hash = RealDisk::RowHash(text);
    for (size_t row = first; row < hashes.size(); ++row) {
      if (hashes[row] == hash && Row(row) == text) return true;
    }
    for (size_t row = std::max(first, hashes.size()); row < Count(); ++row) {
      if (added_[row - hashes.size()] == text) return true;
    }
    return false;
  }

  void Add(std::string_view row) override { added_.Add(row); }

  const std::string& file() const { return file_; }
  const LineList& added() const { return added_; }
  RealDisk::RowHashes& hashes() { return *hashes_; }
  // The added rows are in the file now, after the rows hashed, or after
  // the rows of `whole` when given (the file as read for the save).
  void Saved(const LineList* whole) {
    std::vector<uint32_t>& hashes = hashes_->hashes;
    if (whole != nullptr) {
      hashes.clear();
      for (size_t i = 0; i + added_.Count() < whole->Count(); ++i) {
        hashes.push_back(RealDisk::RowHash((*whole)[i]));
      }
    }
    for (size_t i = 0; i < added_.Count(); ++i) hashes.push_back(RealDisk::RowHash(added_[i]));
    added_.Clear();
  }

 private:
  RealDisk* disk_;
  std::string path_;
  std::string file_;
  std::shared_ptr<RealDisk::RowHashes> hashes_;
  LineList added_;
};

uint32_t RealDisk::RowHash(std::string_view row) {
  return static_cast<uint32_t>(std::hash<std::string_view>{}(row));
}

void RealDisk::ReadRows(const std::string& path, const std::string& file,
                        const std::function<bool(std::string_view)>& each, struct stat* st) {
  // An RTF file a piece at a time; a text file whole, as its decoding needs.
  const RtfFileRead read = ForEachRtfRowOfFile(file, each, st);
  if (read == RtfFileRead::kCannotOpen) throw FileError::CannotOpen(path);
  if (read == RtfFileRead::kRows) return;
  std::string bytes;
  LineList rows;
  if (!ReadWholeFile(file, &bytes, st)) throw FileError::CannotOpen(path);
  if (!DecodeLineList(bytes, &rows)) throw FileError::FailedToLoadStream();
  for (size_t i = 0; i < rows.Count(); ++i) {
    if (!each(rows[i])) return;
  }
}

bool RealDisk::ReadSavedRow(const std::string& file, const FileIdentity& identity, size_t row,
                            std::string* text) {
  const auto image = images_.find(file);
  SavedRtf::BlockPlace place;
  if (image == images_.end() || !image->second.exact || !(image->second.identity == identity) ||
      !image->second.BlockOf(row, &place)) {
    return false;
  }
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // The block between the header and the trailer of a document with no rows.
  static const std::string empty = [] {
    std::string doc;
    WriteRtf(LineList(), &doc);
    return doc;
  }();
  const size_t header = RtfEncoder::HeaderBytes();
  std::string doc = empty.substr(0, header);
  doc.resize(header + place.bytes);
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && FileIdentity::Of(st) == identity &&
            pread(fd, doc.data() + header, place.bytes, static_cast<off_t>(place.offset)) ==
                static_cast<ssize_t>(place.bytes);
  close(fd);
  if (!ok) return false;
  doc.append(empty, header);
  LineList rows;
  ReadRtf(doc, &rows);
  if (rows.Count() != place.rows) return false;
  *text = rows[row - place.first_row];
  return true;
}

std::unique_ptr<RowFile> RealDisk::LoadRowFile(const std::string& path) {
  FinishPreload();
  const std::string file = ResolvePath(path, working_dir_);
  struct stat st;
  if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const auto known = row_hashes_.find(file);
    if (known != row_hashes_.end() && known->second->identity == FileIdentity::Of(st)) {
      return std::make_unique<RealRowFile>(this, path, file, known->second);
    }
  }
  timespec seen_at{};
  clock_gettime(CLOCK_REALTIME, &seen_at);
  ++files_read_;
  auto hashes = std::make_shared<RowHashes>();
  ReadRows(
      path, file,
      [&](std::string_view row) {
        hashes->hashes.push_back(RowHash(row));
        return true;
      },
      &st);
  hashes->hashes.shrink_to_fit();
  hashes->identity = FileIdentity::Of(st);
  if (cache_.TimestampsTellChanges(file, st, seen_at)) {
    row_hashes_[file] = hashes;
  } else {
    row_hashes_.erase(file);
  }
  return std::make_unique<RealRowFile>(this, path, file, std::move(hashes));
}

bool RealDisk::WriteAddedTemp(const std::string& path, const std::string& file, RowFile* added,
                              LineList* whole, bool* read_whole, WrittenTemp* temp, bool* exact) {
  *read_whole = false;
  auto* row_file = dynamic_cast<RealRowFile*>(added);
  if (row_file == nullptr) return false;
  // The added rows alone, as the rows of a document from row 1 on: no header.
  LineList tail;
  tail.Add("");
  for (size_t i = 0; i < row_file->added().Count(); ++i) tail.Add(row_file->added()[i]);

  const auto image = images_.find(file);
  if (image != images_.end()) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    // The hashes must be of this file too: the file as hashed, as saved.
    bool ok = fd >= 0 && fstat(fd, &st) == 0 && FileIdentity::Of(st) == image->second.identity &&
              static_cast<uint64_t>(st.st_size) == image->second.FileBytes() &&
              row_file->hashes().identity == image->second.identity;
    if (ok) {
      std::vector<uint64_t> row_bytes;
      RtfEncoder encoder(tail, 1);
      encoder.RecordRowBytes(&row_bytes);
      enum { kKept, kEncoded, kChecked } step = kKept;
      std::string part_bytes;
      ok = WriteTemp(
          file,
          [&](FilePart* part) {
            if (step == kKept) {
              step = kEncoded;
              part->from = fd;
              part->offset = 0;
              part->length = image->second.RowsEnd();
              return true;
            }
            if (encoder.Next(1 << 19, &part_bytes)) {
              part->bytes = part_bytes;
              return true;
            }
            if (step == kEncoded) {
              // What was copied must be the file as saved.
              step = kChecked;
              struct stat after;
              part->fail =
                  fstat(fd, &after) != 0 || !(FileIdentity::Of(after) == image->second.identity);
              return part->fail;
            }
            return false;
          },
          temp);
      if (ok) {
        *exact = image->second.exact && encoder.exact();
        for (size_t i = 1; i < tail.Count(); ++i) image->second.Appended(tail[i], row_bytes[i - 1]);
        image->second.exact = *exact;
      }
    }
    if (fd >= 0) close(fd);
    if (ok) return true;
    images_.erase(image);
  }
  // Not as this disk saved it: the whole file, read afresh.
  try {
    Load(path, whole);
  } catch (const FileError&) {
    return false;
  }
  *read_whole = true;
  for (size_t i = 1; i < tail.Count(); ++i) whole->Add(tail[i]);
  return WriteRtfTemp(file, *whole, temp, exact);
}

void RealDisk::SavedAdded(const std::string& file, RowFile* added, const LineList* whole,
                          bool exact) {
  auto* row_file = dynamic_cast<RealRowFile*>(added);
  const auto known = row_hashes_.find(file);
  struct stat now;
  timespec seen_at{};
  clock_gettime(CLOCK_REALTIME, &seen_at);
  // The hashes go on describing the file only where its rows load back as
  // written and a later change would show in its status.
  if (row_file == nullptr || !exact || stat(file.c_str(), &now) != 0 ||
      !cache_.TimestampsTellChanges(file, now, seen_at)) {
    if (known != row_hashes_.end()) row_hashes_.erase(known);
    return;
  }
  row_file->Saved(whole);
  row_file->hashes().identity = FileIdentity::Of(now);
}

}  // namespace besedka
