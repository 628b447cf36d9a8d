// The Disk on the real file system, with paths resolved below a working folder.
#ifndef BESEDKA_STORE_REAL_DISK_H_
#define BESEDKA_STORE_REAL_DISK_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "store/disk.h"
#include "store/file_set.h"
#include "store/line_list_cache.h"
#include "store/saved_rtf.h"

namespace besedka {

// Every load gives the file as it is on disk at that moment. A file that
// has not changed since this disk last loaded or saved it is not read again:
// its rows are moved, not copied, into the list (see line_list_cache.h).
// Every save writes the whole file; for a large RTF file saved before and
// not changed since, the bytes of the rows that are still the same are
// copied from it rather than encoded again (see saved_rtf.h).
class RealDisk : public Disk {
 public:
  // `working_dir` is a UTF-8 file-system path; "." by default.
  explicit RealDisk(std::string working_dir = ".");
  ~RealDisk() override;
  RealDisk(const RealDisk&) = delete;
  RealDisk& operator=(const RealDisk&) = delete;

  void Load(const std::string& path, LineList* lines) override;
  // A large RTF file is read and parsed on a thread of its own; every other
  // call on the disk first waits for it. Anything else loads at once. A
  // file ReadAhead still reads is not read again: `read` is called when
  // that read ends.
  void Preload(const std::string& path, LineList* lines,
               const std::function<void()>& read = {}) override;
  bool Preloading() const override;
  // Starts reading a large RTF file on a thread of its own, as Preload does,
  // before anyone needs its rows (the program's start, before the toolkit's
  // own); anything else is left for the load, with its errors.
  void ReadAhead(const std::string& path);
  // Keeps of the file a hash of each row, not the rows (4 bytes a row),
  // while the file stays as it was; a row asked for is read from the file.
  // A row file's added rows are saved by copying the file as saved and
  // encoding only them, where the file is one this disk saved.
  std::unique_ptr<RowFile> LoadRowFile(const std::string& path) override;
  void SaveRtf(const std::string& path, const LineList& lines) override;
  void SaveRtfTogether(const std::vector<RtfSave>& saves, size_t* saved) override;
  void SaveText(const std::string& path, const LineList& lines) override;
  std::vector<std::string> TakeUnconfirmedSaves() override;
  // Reads the file afresh every time (never from the rows kept of it).
  void LoadText(const std::string& path, size_t max_bytes, std::string* text) override;
  // Same device and inode where both exist (another spelling, an absolute
  // path or a link to the file all count), else the same resolved path.
  bool SameFile(const std::string& a, const std::string& b) override;
  // Locks the folder `Base` of the working folder (the working folder itself
  // while there is no `Base`).
  // A lock that cannot be taken leaves DataLocked() false until the
  // outermost UnlockData: every save then fails with "Cannot create file".
  // Taking it removes what saves cut off by a kill left behind.
  void LockData() override;
  void UnlockData() override;
  bool DataLocked() const override;

  const std::string& working_dir() const { return working_dir_; }

  // How many loads have read their file (the others took it from memory).
  size_t files_read() const { return files_read_; }
  // For tests: as on a file system with coarse timestamps, where a file
  // changed within the last few milliseconds is always read again.
  void AssumeCoarseTimestampsForTesting() { cache_.AssumeCoarseTimestamps(); }

 private:
  friend class RealRowFile;
  // Saves are written a part at a time, each part made just before it is
  // written, while it is still in the processor's cache.
  static constexpr size_t kPartBytes = 512 << 10;
  // A load running on a thread of its own.
  struct BackgroundLoad {
    std::thread thread;
    std::string file;
    struct stat st {};
    timespec seen_at{};
    LineList rows;
    bool read = false;              // the thread read the file whole
    std::atomic<bool> done{false};  // the thread has finished
    std::mutex telling;             // guards on_done, which may come late
    std::function<void()> on_done;  // told once it has
  };
  // Starts reading `file` (resolved) in the background where it is a large
  // RTF document; false, with nothing started, for anything else.
  bool StartBackgroundLoad(const std::string& file, const std::function<void()>& read);
  // Waits for the preload, if any, and parks its rows in the cache.
  void FinishPreload();

  // What is kept of a file loaded for a few of its rows.
  struct RowHashes {
    FileIdentity identity;
    std::vector<uint32_t> hashes;  // RowHash of each row
  };
  static uint32_t RowHash(std::string_view row);
  // Calls `each` with the rows of `file` (for `path`) in order until it
  // returns false, without keeping them; `*st`: the file's status as it was
  // opened. Throws as Load does.
  void ReadRows(const std::string& path, const std::string& file,
                const std::function<bool(std::string_view)>& each, struct stat* st);
  // Row `row` of `file` read from the one block of it that holds it, where
  // the file is one this disk saved, still as saved, and as hashed
  // (`identity`); false where it is not.
  bool ReadSavedRow(const std::string& file, const FileIdentity& identity, size_t row,
                    std::string* text);
  // Writes `file` as it is on disk with the rows added to `added` after
  // its own into a temporary file, as WriteRtfTemp. Where the file is not
  // one this disk saved, still as saved, it is read whole into `*whole`
  // first (`*read_whole`).
  bool WriteAddedTemp(const std::string& path, const std::string& file, RowFile* added,
                      LineList* whole, bool* read_whole, WrittenTemp* temp, bool* exact);
  enum class Reencoded { kWritten, kFailed, kNotRtf };
  // Writes the rows of the RTF file `file` as read, then the rows of `tail`
  // from row 1 on, as one document into a temporary file, a piece of the
  // file at a time; makes the file's image as it goes, and `*hashes` the
  // RowHash of each row written. kNotRtf, writing nothing, where the file
  // is no RTF document.
  Reencoded WriteReencodedTemp(const std::string& file, const LineList& tail, WrittenTemp* temp,
                               bool* exact, std::vector<uint32_t>* hashes);
  // After a RowFile's added rows were saved to `file`; `whole`: the rows
  // saved, when the file was read whole for the save.
  void SavedAdded(const std::string& file, RowFile* added, const LineList* whole, bool exact);

  // Writes `lines` as an RTF document into a temporary file for `file` (a
  // file-system path), its flush started; false when that fails. `*exact`:
  // whether the rows load back as they are.
  bool WriteRtfTemp(const std::string& file, const LineList& lines, WrittenTemp* temp, bool* exact);
  // As WriteRtfTemp, reusing the bytes of the rows `image` shows unchanged;
  // false also when the file is not as saved.
  bool WriteReusing(const std::string& file, const LineList& rows, SavedRtf* image,
                    WrittenTemp* temp, bool* exact);
  // After `lines` was saved to `file` (a file-system path), whose status
  // was `written` just before the rename: remembers the file when `remember`.
  void Saved(const std::string& file, const struct stat& written, const LineList& lines,
             bool remember);
  // The temporary files of saves that a kill cut off; see LockData.
  void RemoveLeftovers();

  std::string working_dir_;
  std::string buffer_;  // a piece of a file read or written: given back after each load and save
  LineListCache cache_;
  std::map<std::string, SavedRtf> images_;  // of large files saved, by file-system path
  std::map<std::string, std::shared_ptr<RowHashes>> row_hashes_;  // by file-system path
  size_t files_read_ = 0;
  std::vector<std::string> unconfirmed_;  // see TakeUnconfirmedSaves
  std::unique_ptr<BackgroundLoad> preload_;
  std::unique_ptr<FolderLock> lock_;
  bool locks_base_ = false;  // lock_ is on the folder Base
};

}  // namespace besedka

#endif  // BESEDKA_STORE_REAL_DISK_H_
