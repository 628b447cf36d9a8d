// RealDisk's row files: what a turn needs of an answer pool (a row drawn at
// random, whether a phrase is there, a phrase added) without holding its
// rows: the two pools together may hold as many as the knowledge base.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>

#include "formats/line_list_file.h"
#include "formats/rtf.h"
#include "formats/rtf_file.h"
#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/path.h"
#include "store/real_disk.h"

namespace besedka {
namespace {

// The document of no rows: our header, then our trailer.
const std::string& EmptyDocument() {
  static const std::string empty = [] {
    std::string doc;
    WriteRtf(LineList(), &doc);
    return doc;
  }();
  return empty;
}

}  // namespace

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

  const LineList& added() const { return added_; }
  RealDisk::RowHashes& hashes() { return *hashes_; }
  // Hashes of the rows of the file as a save read it afresh, and of the
  // added rows: the file's once the save is in place.
  std::vector<uint32_t>& rehashed() { return rehashed_; }

  // The added rows are in the file now, after the rows hashed, or after
  // the rows of `whole` when given (the file as read for the save), or as
  // rehashed.
  void Saved(const LineList* whole) {
    std::vector<uint32_t>& hashes = hashes_->hashes;
    if (!rehashed_.empty()) {
      hashes.swap(rehashed_);
      rehashed_.clear();
      rehashed_.shrink_to_fit();
      hashes.shrink_to_fit();
      added_.Clear();
      return;
    }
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
  std::vector<uint32_t> rehashed_;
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
  const std::string& empty = EmptyDocument();
  const size_t header = RtfEncoder::HeaderBytes();
  std::string doc = empty.substr(0, header);
  doc.resize(header + place.bytes);
  bool ok = identity.StillOf(fd) &&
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
  row_file->rehashed().clear();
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
              part->fail = !image->second.identity.StillOf(fd);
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
  // Not as this disk saved it: an RTF file is read and encoded again a piece
  // at a time, anything else read whole.
  switch (WriteReencodedTemp(file, tail, temp, exact, &row_file->rehashed())) {
    case Reencoded::kWritten:
      return true;
    case Reencoded::kFailed:
      return false;
    case Reencoded::kNotRtf:
      break;
  }
  try {
    Load(path, whole);
  } catch (const FileError&) {
    return false;
  }
  *read_whole = true;
  for (size_t i = 1; i < tail.Count(); ++i) whole->Add(tail[i]);
  return WriteRtfTemp(file, *whole, temp, exact);
}

RealDisk::Reencoded RealDisk::WriteReencodedTemp(const std::string& file, const LineList& tail,
                                                 WrittenTemp* temp, bool* exact,
                                                 std::vector<uint32_t>* hashes) {
  std::string piece;
  RtfPieceSource source(&piece);
  switch (source.Open(file)) {
    case RtfFileRead::kRows:
      break;
    case RtfFileRead::kNotRtf:
      return Reencoded::kNotRtf;
    case RtfFileRead::kCannotOpen:
      return Reencoded::kFailed;
  }

  SavedRtf& image = images_[file];
  image.Clear();
  hashes->clear();
  LineList rows;  // of the piece
  RtfPieceReader rtf(&rows);
  std::unique_ptr<RtfEncoder> encoder;
  std::vector<uint64_t> row_bytes;
  size_t recorded = 0;  // rows of the encoder's whose sizes went to the image
  const LineList* encoded = nullptr;
  size_t encoded_first = 0;
  bool header = true, read_all = false, failed = false;
  *exact = true;
  const auto record = [&] {
    for (; recorded < row_bytes.size(); ++recorded) {
      image.Appended((*encoded)[encoded_first + recorded], row_bytes[recorded]);
    }
  };
  std::string out;
  const bool written = WriteTemp(
      file,
      [&](FilePart* part) {
        if (header) {
          header = false;
          out.assign(EmptyDocument(), 0, RtfEncoder::HeaderBytes());
          part->bytes = out;
          return true;
        }
        for (;;) {
          // Parts the size of the pieces, smaller than a save's: a file's
          // first save comes once, and its memory then adds to a turn's.
          if (encoder && encoder->Next(kRtfPieceBytes, &out)) {
            record();
            part->bytes = out;
            return true;
          }
          if (encoder) {
            *exact = *exact && encoder->exact();
            encoder.reset();
            row_bytes.clear();
            recorded = 0;
            if (encoded == &tail) return false;
            rtf.DropCompletedRows();
          }
          if (read_all) {
            // The added rows, and the document's end.
            encoder = std::make_unique<RtfEncoder>(tail, 1, tail.Count());
            encoded = &tail;
            encoded_first = 1;
          } else {
            source.Feed(&rtf);
            read_all = source.finished();
            if (!read_all && !source.Refill()) {
              failed = true;
              part->fail = true;
              return true;
            }
            if (rows.Empty()) continue;
            for (std::string_view row : rows) hashes->push_back(RowHash(row));
            encoder = std::make_unique<RtfEncoder>(rows, 0, rows.Count());
            encoder->OmitTrailer();
            encoded = &rows;
            encoded_first = 0;
          }
          encoder->RecordRowBytes(&row_bytes);
        }
      },
      temp);
  if (!written || failed) {
    images_.erase(file);
    return Reencoded::kFailed;
  }
  for (size_t i = 1; i < tail.Count(); ++i) hashes->push_back(RowHash(tail[i]));
  image.exact = *exact;
  return Reencoded::kWritten;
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
