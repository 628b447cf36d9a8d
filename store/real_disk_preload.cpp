// RealDisk's start-up load on a thread of its own, so that the window can be
// built and shown meanwhile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "formats/rtf.h"
#include "formats/rtf_file.h"
#include "platform/file_error.h"
#include "platform/path.h"
#include "store/real_disk.h"

namespace besedka {
namespace {

// Smaller files are loaded at once: a thread would not pay for itself.
constexpr off_t kPreloadBytes = 1 << 20;

}  // namespace

RealDisk::~RealDisk() {
  if (preload_) preload_->thread.join();
}

void RealDisk::Preload(const std::string& path, LineList* lines,
                       const std::function<void()>& read) {
  const std::string file = ResolvePath(path, working_dir_);
  // Read ahead already: told when that read ends, or its rows taken now.
  if (preload_ && preload_->file == file) {
    {
      const std::lock_guard<std::mutex> lock(preload_->telling);
      if (!preload_->done.load(std::memory_order_acquire)) {
        preload_->on_done = read;
        return;
      }
    }
    if (preload_->read) {
      FinishPreload();
      return;
    }
  }
  FinishPreload();
  if (!StartBackgroundLoad(file, read)) Load(path, lines);
}

void RealDisk::ReadAhead(const std::string& path) {
  FinishPreload();
  StartBackgroundLoad(ResolvePath(path, working_dir_), {});
}

bool RealDisk::StartBackgroundLoad(const std::string& file, const std::function<void()>& read) {
  timespec seen_at{};
  clock_gettime(CLOCK_REALTIME, &seen_at);
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // see ReadWholeFile
  struct stat st;
  char head[4096];
  ssize_t got = -1;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kPreloadBytes) {
    got = pread(fd, head, sizeof head, 0);
  }
  if (fd >= 0) close(fd);
  // Only an RTF document cannot fail once open: its errors are all known now.
  if (got <= 0 ||
      RtfStart(std::string_view(head, static_cast<size_t>(got))) == std::string_view::npos) {
    return false;
  }
  ++files_read_;
  preload_ = std::make_unique<BackgroundLoad>();
  preload_->file = file;
  preload_->st = st;
  preload_->seen_at = seen_at;
  preload_->on_done = read;
  BackgroundLoad* job = preload_.get();
  job->thread = std::thread([job] {
    // Read a piece at a time, as a load reads it: its status is the one the
    // rows are of.
    std::string buffer;
    job->read = ReadRtfFile(job->file, &buffer, &job->rows, &job->st) == RtfFileRead::kRows;
    std::function<void()> tell;
    {
      const std::lock_guard<std::mutex> lock(job->telling);
      job->done.store(true, std::memory_order_release);
      tell = std::move(job->on_done);
    }
    if (tell) tell();
  });
  return true;
}

bool RealDisk::Preloading() const {
  return preload_ && !preload_->done.load(std::memory_order_acquire);
}

void RealDisk::FinishPreload() {
  if (!preload_) return;
  preload_->thread.join();
  // A file that failed to read is read again, and fails again, by the load.
  if (preload_->read) {
    cache_.Park(preload_->file, preload_->st, preload_->seen_at, std::move(preload_->rows));
  }
  preload_.reset();
}

}  // namespace besedka
