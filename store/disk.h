// The file-system seam of the program: every data file is loaded and saved
// through it, by the path the program names it with (`Base\Words.Dat`,
// `D:\Txt.Dat`). Abstract so that tests run on memory.
#ifndef BESEDKA_STORE_DISK_H_
#define BESEDKA_STORE_DISK_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/line_list.h"
#include "platform/file_error.h"

namespace besedka {

// A line-list file loaded for a few of its rows: how many there are, one of
// them, whether one is a given text, and rows added at its end for a save.
// What a turn needs of an answer pool, whose rows it never keeps: the real
// disk holds only a hash of each row and reads a row from the file when it
// is asked for one.
class RowFile {
 public:
  virtual ~RowFile() = default;
  // As Load gives the file, with the rows added since.
  virtual size_t Count() const = 0;
  // Row `row`, below Count(). Throws FileError as Load does when the file
  // must be read again and cannot be.
  virtual std::string Row(size_t row) = 0;
  // Whether a row from `first` on is `text`. Throws as Row.
  virtual bool Holds(std::string_view text, size_t first) = 0;
  virtual void Add(std::string_view row) = 0;
  // The rows, where they are held; null where they are not.
  virtual const LineList* rows() const { return nullptr; }
};

// A RowFile that holds its rows.
class ListRowFile : public RowFile {
 public:
  explicit ListRowFile(LineList rows) : rows_(std::move(rows)) {}
  size_t Count() const override { return rows_.Count(); }
  std::string Row(size_t row) override { return std::string(rows_[row]); }
  bool Holds(std::string_view text, size_t first) override {
    for (size_t row = first; row < rows_.Count(); ++row) {
      if (rows_[row] == text) return true;
    }
    return false;
  }
  void Add(std::string_view row) override { rows_.Add(row); }
  const LineList* rows() const override { return &rows_; }

 private:
  LineList rows_;
};

class Disk {
 public:
  virtual ~Disk() = default;

  // Replaces `*lines` with the rows of the line-list file at `path` (RTF or
  // plain text). Throws FileError: CannotOpen(path) when the file is missing
  // or unreadable, FailedToLoadStream() when it is neither RTF nor text
  // (DecodeLineList says why).
  // On failure `*lines` is unchanged.
  virtual void Load(const std::string& path, LineList* lines) = 0;

  // As Load, where the rows may come in the background: they are then in
  // `*lines` once Load is next called for the file. Errors the file's
  // opening gives are thrown at once. For a start-up that has other work to
  // do meanwhile (the window). `read`, if set, is called when a background
  // read ends, on its own thread, after which Preloading() is false: it is
  // for waking the caller's thread, not for doing its work. This default
  // loads at once, and so never calls it.
  virtual void Preload(const std::string& path, LineList* lines,
                       const std::function<void()>& /*read*/ = {}) {
    Load(path, lines);
  }
  // True while a Preload still reads in the background, so that a load now
  // would wait for it.
  virtual bool Preloading() const { return false; }

  // Replaces the file at `path` whole and atomically with `lines` as an RTF
  // document in Windows-1251. Throws FileError::CannotCreate(path); the old
  // file is then untouched.
  virtual void SaveRtf(const std::string& path, const LineList& lines) = 0;

  // The file at `path` for a few of its rows (see RowFile); throws as Load
  // does. This default loads its rows.
  virtual std::unique_ptr<RowFile> LoadRowFile(const std::string& path) {
    LineList rows;
    Load(path, &rows);
    return std::make_unique<ListRowFile>(std::move(rows));
  }

  // One file of SaveRtfTogether: `lines`, or, where they are null, the rows
  // of `file`, a RowFile this disk loaded from `path`.
  struct RtfSave {
    std::string path;
    const LineList* lines;
    RowFile* file = nullptr;
  };

  // Saves each file as SaveRtf does, in the order given, with the outcome of
  // calling SaveRtf on each in turn: on a failure the files before the one
  // that failed are saved, it and those after it are untouched, and the
  // FileError is the one SaveRtf would throw for it. `*saved` (set to 0
  // first) counts the files saved, so the caller knows which one failed.
  // A cut at any moment leaves the files before some point saved and the
  // rest as they were. Cheaper than the saves one by one: the real disk
  // writes every file before waiting for any to reach the disk.
  virtual void SaveRtfTogether(const std::vector<RtfSave>& saves, size_t* saved) {
    *saved = 0;
    for (const RtfSave& save : saves) {
      SaveRtf(save.path, save.lines != nullptr ? *save.lines : *save.file->rows());
      ++*saved;
    }
  }

  // As SaveRtf, as plain text: each line followed by CR LF.
  virtual void SaveText(const std::string& path, const LineList& lines) = 0;

  // Replaces `*text` with the whole text of the file at `path`, for a buffer
  // that keeps its text as one (the self-dialogue buffer): the rows that Load
  // gives, joined by CR LF, with a CR LF after the last one when the file
  // ends with a line break. So every line break comes out as CR LF. Throws
  // as Load does, and FileError::TooLarge(path) when the file holds more
  // than `max_bytes` bytes (it is then not read whole). On failure `*text`
  // is unchanged. This default, for disks that keep rows only, takes every
  // non-empty file to end with a line break, as the program's own do.
  virtual void LoadText(const std::string& path, size_t max_bytes, std::string* text) {
    LineList lines;
    Load(path, &lines);
    std::string joined = lines.Text();
    if (joined.size() > max_bytes) throw FileError::TooLarge(path);
    *text = std::move(joined);
  }

  // The paths (as given to the saves) of the files saved since the last call
  // whose new version is in place but not known to be on the disk: the
  // flush of their folder failed, so a power cut may still bring the old
  // version back. Such a save throws nothing (the change is made, and a
  // caller that took it for failed would make it twice); whoever drives
  // the saves asks here and tells the user. Each file is named once.
  virtual std::vector<std::string> TakeUnconfirmedSaves() { return {}; }

  // True when the program paths `a` and `b` name the same file, so that a
  // write can be kept off a file it must not replace. This default compares
  // the spellings; the real disk compares the files they resolve to.
  virtual bool SameFile(const std::string& a, const std::string& b) { return a == b; }

  // Takes and drops the data folder's exclusive lock (re-entrant). Each
  // command's read-modify-write runs inside it, so that a second program on
  // the same folder waits for it instead of overwriting what it learned.
  // Between commands the lock is free, and each command sees the other's
  // changes. Use DataLock rather than calling these directly.
  virtual void LockData() {}
  virtual void UnlockData() {}
  // False while a DataLock is held whose lock could not be taken: nothing
  // may then be changed (the real disk's saves fail).
  virtual bool DataLocked() const { return true; }
};

// Holds the data folder's lock for its lifetime.
class DataLock {
 public:
  explicit DataLock(Disk* disk) : disk_(disk) { disk_->LockData(); }
  ~DataLock() { disk_->UnlockData(); }
  DataLock(const DataLock&) = delete;
  DataLock& operator=(const DataLock&) = delete;

 private:
  Disk* disk_;
};

}  // namespace besedka

#endif  // BESEDKA_STORE_DISK_H_
