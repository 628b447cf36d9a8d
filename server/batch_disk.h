// Group commit for the web server: a Disk that holds back the saves of a
// batch of turns and writes them all at the batch's end, with one wait for
// the disk.
//
// A batch begins with the first LockData after a Commit: the folder's lock
// is taken on the disk below then and held, through every turn of the
// batch, until Commit has written the batch's files durably; the
// DataLocks of the turns themselves only count. Within the batch each save
// keeps the file's newest rows here instead of writing them, and every load
// of such a file gives those rows, so each turn sees exactly what the turns
// before it left, as if every save had been made at once. Files nobody
// saved are loaded from the disk below; nothing else writes them while the
// lock is held. Between batches the lock is free, and whatever another
// program changed meanwhile is what the next batch reads.
//
// A crash before Commit has finished loses the whole batch, so no reply of
// it may leave before Commit returns.
#ifndef BESEDKA_SERVER_BATCH_DISK_H_
#define BESEDKA_SERVER_BATCH_DISK_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/disk.h"

namespace besedka {

class BatchDisk : public Disk {
 public:
  // `disk` must outlive this one.
  explicit BatchDisk(Disk* disk);
  ~BatchDisk() override;
  BatchDisk(const BatchDisk&) = delete;
  BatchDisk& operator=(const BatchDisk&) = delete;

  void Load(const std::string& path, LineList* lines) override;
  std::unique_ptr<RowFile> LoadRowFile(const std::string& path) override;
  // Within a batch: held back (throws FileError::CannotCreate when the
  // folder's lock could not be taken, as the disk below would). Outside one:
  // passed on.
  void SaveRtf(const std::string& path, const LineList& lines) override;
  void SaveRtfTogether(const std::vector<RtfSave>& saves, size_t* saved) override;
  // Plain text (the exchange file) is no data file of a batch: written at once.
  void SaveText(const std::string& path, const LineList& lines) override;
  void LoadText(const std::string& path, size_t max_bytes, std::string* text) override;
  std::vector<std::string> TakeUnconfirmedSaves() override;
  bool SameFile(const std::string& a, const std::string& b) override;
  void LockData() override;
  void UnlockData() override;
  bool DataLocked() const override;

  // True from a batch's first LockData until its Commit.
  bool InBatch() const { return held_; }
  // How many saves have been held back since this disk was made: a command
  // that raised it changed files of the batch.
  size_t saves_held() const { return saves_held_; }

  // Ends the batch: writes every file it changed with one SaveRtfTogether
  // of the disk below, in the order they were first saved, then lets the
  // folder's lock go. Throws that save's FileError; the batch's changes are
  // dropped and the lock let go either way (the files before the failing
  // one are saved). Call it only outside every DataLock; without a batch it
  // does nothing.
  void Commit();

 private:
  class BatchRowFile;
  // A file's rows as the batch left them: either whole rows, or a row file
  // of the disk below (untouched until Commit) with the rows added to it.
  struct Pending {
    std::string path;  // as first saved
    std::unique_ptr<LineList> lines;
    uint64_t saved_from = 0;  // the stamp of the list `lines` was saved from
    std::shared_ptr<RowFile> base;
    std::vector<std::string> added;
  };
  // The files' paths with letter case and separators folded, as the real
  // disk matches them.
  static std::string Key(const std::string& path);
  Pending* Find(const std::string& path);
  Pending& Enter(const std::string& path);
  void CheckLocked(const std::string& path) const;

  Disk* disk_;
  int depth_ = 0;
  bool held_ = false;
  size_t saves_held_ = 0;
  std::map<std::string, Pending> pending_;
  std::vector<std::string> order_;  // keys, in the order first saved
  // The rows each file was last committed with, by key, and the stamp of the
  // list they were saved from. The disk below remembers a saved file by the
  // list that saved it: keeping that list lets the next batch learn from
  // the disk, without reading the file again, whether its rows still hold.
  struct Committed {
    std::unique_ptr<LineList> lines;
    uint64_t saved_from = 0;
  };
  std::map<std::string, Committed> committed_;
};

}  // namespace besedka

#endif  // BESEDKA_SERVER_BATCH_DISK_H_
