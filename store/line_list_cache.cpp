#include "store/line_list_cache.h"

#include <sys/statfs.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace besedka {
namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Since Linux 6.13, ext4, XFS, Btrfs and tmpfs stamp a change with a
// fine-grained time whenever the previous stamp has been looked at, so two
// changes seen apart never share a stamp. Elsewhere a stamp comes from a
// clock that ticks every few milliseconds, and two changes within a tick
// may share one.
bool FineGrainedTimestamps(const std::string& file) {
  utsname name;
  int major = 0, minor = 0;
  if (uname(&name) != 0 || std::sscanf(name.release, "%d.%d", &major, &minor) != 2) return false;
  if (major < 6 || (major == 6 && minor < 13)) return false;
  struct statfs fs;
  if (statfs(file.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0x01021994:  // tmpfs
      return true;
    default:
      return false;
  }
}

// How old a stamp must be before a later change surely gets another one,
// where stamps are coarse.
int64_t CoarseSlackNanoseconds() {
  timespec resolution{};
  clock_getres(CLOCK_REALTIME_COARSE, &resolution);
  return std::max<int64_t>(2 * Nanoseconds(resolution), 20'000'000);
}

}  // namespace

FileIdentity FileIdentity::Of(const struct stat& st) {
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool FileIdentity::operator==(const FileIdentity& other) const {
  return dev == other.dev && ino == other.ino && size == other.size &&
         SameTime(mtime, other.mtime) && SameTime(ctime, other.ctime);
}

bool FileIdentity::StillOf(int fd) const {
  struct stat now;
  return fstat(fd, &now) == 0 && Of(now) == *this;
}

bool LineListCache::Fill(const std::string& file, const struct stat& now, LineList* lines) {
  const auto it = entries_.find(file);
  if (it == entries_.end()) return false;
  Entry& entry = it->second;
  if (!(entry.identity == FileIdentity::Of(now))) {
    // Changed since: what we knew is of no use any more.
    Drop(&entry);
    entries_.erase(it);
    return false;
  }
  if (entry.holder != 0 && entry.holder == lines->stamp()) return true;
  if (!entry.parked) return false;  // held by another list, which we cannot reach
  Release(lines);
  *lines = std::move(entry.rows);  // the arena itself moves back
  entry.parked = false;
  entry.holder = lines->stamp();
  return true;
}

void LineListCache::Release(LineList* lines) {
  const uint64_t stamp = lines->stamp();
  for (auto& [file, entry] : entries_) {
    if (entry.parked || entry.holder != stamp) continue;
    entry.rows = std::move(*lines);
    entry.parked = true;
    entry.holder = 0;
    return;
  }
}

LineListCache::Entry* LineListCache::Enter(const std::string& file, const struct stat& st,
                                           const timespec& seen_at) {
  if (!TimestampsTellChanges(file, st, seen_at)) {
    Forget(file);
    return nullptr;
  }
  Entry& entry = entries_[file];
  Drop(&entry);
  entry.identity = FileIdentity::Of(st);
  return &entry;
}

void LineListCache::Remember(const std::string& file, const struct stat& st,
                             const timespec& seen_at, const LineList& lines) {
  if (Entry* entry = Enter(file, st, seen_at)) entry->holder = lines.stamp();
}

void LineListCache::Park(const std::string& file, const struct stat& st, const timespec& seen_at,
                         LineList&& rows) {
  if (Entry* entry = Enter(file, st, seen_at)) {
    entry->rows = std::move(rows);
    entry->parked = true;
  }
}

void LineListCache::Forget(const std::string& file) {
  const auto it = entries_.find(file);
  if (it == entries_.end()) return;
  Drop(&it->second);
  entries_.erase(it);
}

void LineListCache::Drop(Entry* entry) {
  entry->rows.Clear();
  entry->parked = false;
  entry->holder = 0;
}

bool LineListCache::TimestampsTellChanges(const std::string& file, const struct stat& st,
                                          const timespec& seen_at) {
  if (!assume_coarse_) {
    auto it = fine_grained_.find(st.st_dev);
    if (it == fine_grained_.end()) {
      it = fine_grained_.emplace(st.st_dev, FineGrainedTimestamps(file)).first;
    }
    if (it->second) return true;
  }
  // Coarse stamps: a change after the status was taken is stamped no
  // earlier than a tick before `seen_at`; only a stamp older than that is
  // sure to differ from it.
  static const int64_t slack = CoarseSlackNanoseconds();
  const int64_t newest = std::max(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim));
  return newest + slack < Nanoseconds(seen_at);
}

}  // namespace besedka
