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

#include "formats/hash_key.h"
#include "formats/line_list_file.h"
#include "formats/rtf.h"
#include "formats/rtf_file.h"
#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/path.h"
#include "store/real_disk.h"
#include "store/save_parts.h"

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

// Keyed: the rows are whatever the pool's file or a phrase brings.
uint32_t HashRow(std::string_view row) { return static_cast<uint32_t>(KeyedHash(row)); }

// The rows of an RTF file read a piece at a time and encoded again, then the
// rows of `tail` from row 1 on and the document's end: the parts after the
// header of a file's first save by this disk, made while the file is read.
// Each row's size goes to `*image` and its hash to `*hashes` as it is
// written.
class ReencodedRows {
 public:
  ReencodedRows(RtfPieceSource* source, const LineList& tail, SavedRtf* image,
                std::vector<uint32_t>* hashes)
      : source_(source), tail_(tail), image_(image), hashes_(hashes), reader_(&piece_rows_) {}

  // As SaveParts::Next. A piece that cannot be read gives a failing part.
  bool Next(FilePart* part) {
    for (;;) {
      // Parts the size of the pieces, smaller than a save's: a file's first
      // save comes once, and its memory then adds to a turn's.
      if (encoder_ && encoder_->Next(kRtfPieceBytes, &out_)) {
        RecordRowBytes();
        part->bytes = out_;
        return true;
      }
      if (encoder_ && !EndEncoder()) return false;
      if (!StartEncoder()) {
        failed_ = true;
        part->fail = true;
        return true;
      }
    }
  }
  // Whether a piece could not be read.
  bool failed() const { return failed_; }
  // Whether every row written loads back as it is.
  bool exact() const { return exact_; }

 private:
  void RecordRowBytes() {
    for (; recorded_ < row_bytes_.size(); ++recorded_) {
      image_->Appended((*encoded_)[encoded_first_ + recorded_], row_bytes_[recorded_]);
    }
  }
  // False once the tail's encoder, the last, is done.
  bool EndEncoder() {
    exact_ = exact_ && encoder_->exact();
    encoder_.reset();
    row_bytes_.clear();
    recorded_ = 0;
    if (encoded_ == &tail_) return false;
    reader_.DropCompletedRows();
    return true;
  }
  // An encoder for the rows of the next piece that completes any, or for
  // the tail once the file is read; false when a piece cannot be read.
  bool StartEncoder() {
    while (!read_all_) {
      source_->Feed(&reader_);
      read_all_ = source_->finished();
      if (!read_all_ && !source_->Refill()) return false;
      if (piece_rows_.Empty()) continue;
      for (std::string_view row : piece_rows_) hashes_->push_back(HashRow(row));
      encoder_ = std::make_unique<RtfEncoder>(piece_rows_, 0, piece_rows_.Count());
      encoder_->OmitTrailer();
      Encoding(piece_rows_, 0);
      return true;
    }
    encoder_ = std::make_unique<RtfEncoder>(tail_, 1, tail_.Count());
    Encoding(tail_, 1);
    return true;
  }
  void Encoding(const LineList& rows, size_t first) {
    encoded_ = &rows;
    encoded_first_ = first;
    encoder_->RecordRowBytes(&row_bytes_);
  }

  RtfPieceSource* source_;
  const LineList& tail_;
  SavedRtf* image_;
  std::vector<uint32_t>* hashes_;
  LineList piece_rows_;  // of the piece read last
  RtfPieceReader reader_;
  std::unique_ptr<RtfEncoder> encoder_;
  std::vector<uint64_t> row_bytes_;
  size_t recorded_ = 0;  // rows of the encoder's whose sizes went to the image
  const LineList* encoded_ = nullptr;
  size_t encoded_first_ = 0;
  std::string out_;
  bool read_all_ = false;
  bool failed_ = false;
  bool exact_ = true;
};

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

uint32_t RealDisk::RowHash(std::string_view row) { return HashRow(row); }

void RealDisk::ReadRows(const std::string& path, const std::string& file,
                        const std::function<bool(std::string_view)>& each, struct stat* st) {
  // An RTF file a piece at a time; a text file whole, as its decoding needs.
  const RtfFileRead read = ForEachRtfRowOfFile(file, each, st);
  if (read == RtfFileRead::kCannotOpen) throw FileError::CannotOpen(path);
  if (read == RtfFileRead::kRows) return;
  std::string bytes;
  LineList rows;
  if (!ReadWholeFile(file, &bytes, st)) throw FileError::CannotOpen(path);
  if (!DecodeLineList(bytes, &rows)) throw FileError::FailedToLoadStream(path);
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
      std::string part_bytes;
      SaveParts parts;
      parts.Copy(fd, 0, image->second.RowsEnd());
      parts.Encode(&encoder, 1 << 19, &part_bytes);
      // What was copied must be the file as saved.
      parts.CheckUnchanged(fd, image->second.identity);
      ok = parts.Write(file, temp);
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
  ReencodedRows reencoded(&source, tail, &image, hashes);
  const std::string header(EmptyDocument(), 0, RtfEncoder::HeaderBytes());
  SaveParts parts;
  parts.Bytes(header);
  parts.Parts([&](FilePart* part) { return reencoded.Next(part); });
  if (!parts.Write(file, temp) || reencoded.failed()) {
    images_.erase(file);
    return Reencoded::kFailed;
  }
  *exact = reencoded.exact();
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
