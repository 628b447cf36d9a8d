// The Disk on the real file system, with paths resolved below a working folder.
#ifndef BESEDKA_PLATFORM_REAL_DISK_H_
#define BESEDKA_PLATFORM_REAL_DISK_H_

#include <memory>
#include <string>

#include "platform/disk.h"
#include "platform/folder_lock.h"

namespace besedka {

class RealDisk : public Disk {
 public:
  // `working_dir` is a UTF-8 file-system path; "." by default.
  explicit RealDisk(std::string working_dir = ".");

  void Load(const std::string& path, LineList* lines) override;
  void SaveRtf(const std::string& path, const LineList& lines) override;
  void SaveText(const std::string& path, const LineList& lines) override;
  // Locks the folder `Base` of the working folder (the working folder itself
  // while there is no `Base`).
  void LockData() override;
  void UnlockData() override;

  const std::string& working_dir() const { return working_dir_; }

 private:
  void Save(const std::string& path, const std::string& data);

  std::string working_dir_;
  std::string buffer_;  // reused across loads and saves
  std::unique_ptr<FolderLock> lock_;
};

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_REAL_DISK_H_
