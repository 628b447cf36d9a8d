// What RealDisk remembers of the files it has loaded and saved, so that a
// file that has not changed is not read and parsed again. Invisible: a file
// is taken from memory only while its status (device, inode, size,
// modification and change time to the nanosecond) is what it was when its
// rows were known, and only on file systems whose timestamps tell any later
// change apart. Anything else is read afresh.
//
// No rows are copied. A file's rows live once: either in the caller's list
// that last loaded or saved them, for as long as that list's stamp shows it
// unchanged, or, once that list is about to take other rows, parked here and
// moved back into whichever list loads the file next.
#ifndef BESEDKA_STORE_LINE_LIST_CACHE_H_
#define BESEDKA_STORE_LINE_LIST_CACHE_H_

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/line_list.h"

namespace besedka {

// What a file's status says of its content.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};
  static FileIdentity Of(const struct stat& st);
  bool operator==(const FileIdentity& other) const;
  // Whether the open file `fd` has this identity still.
  bool StillOf(int fd) const;
};

class LineListCache {
 public:
  // Makes `*lines` hold the rows of `file` (a file-system path) and returns
  // true when they are known for the status `now`; false, changing nothing,
  // when the file must be read.
  bool Fill(const std::string& file, const struct stat& now, LineList* lines);

  // To be called before `*lines` takes rows read from a file: parks the rows
  // it holds for a file, if any, leaving it empty.
  void Release(LineList* lines);

  // `lines` now holds exactly what a load of `file` with the status `st`
  // gives; `seen_at` is a CLOCK_REALTIME time read before `st` was taken.
  // Forgets the file instead when its timestamps could miss a change.
  void Remember(const std::string& file, const struct stat& st, const timespec& seen_at,
                const LineList& lines);

  // As Remember, for rows no list holds yet: they are kept here for the
  // next list that loads the file.
  void Park(const std::string& file, const struct stat& st, const timespec& seen_at,
            LineList&& rows);

  void Forget(const std::string& file);

  // True when any change made to `file` after its status `st` was taken
  // shows in its status; `seen_at` as for Remember.
  bool TimestampsTellChanges(const std::string& file, const struct stat& st,
                             const timespec& seen_at);

  // For tests: treat every file system as one whose timestamps are too
  // coarse to tell two quick changes apart.
  void AssumeCoarseTimestamps() { assume_coarse_ = true; }

 private:
  struct Entry {
    FileIdentity identity;
    uint64_t holder = 0;  // stamp of the list holding the rows; 0: none
    bool parked = false;  // the rows are in `rows`
    LineList rows;        // while parked
  };

  void Drop(Entry* entry);
  // The file's entry, emptied, for rows of the status `st`; null, the file
  // forgotten, when its timestamps could miss a change.
  Entry* Enter(const std::string& file, const struct stat& st, const timespec& seen_at);

  std::map<std::string, Entry> entries_;
  std::map<dev_t, bool> fine_grained_;  // by device
  bool assume_coarse_ = false;
};

}  // namespace besedka

#endif  // BESEDKA_STORE_LINE_LIST_CACHE_H_
