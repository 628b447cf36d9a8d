// Whole-file reads and atomic whole-file writes on the real file system.
// Errors are values here; the disk turns them into FileError.
#ifndef BESEDKA_PLATFORM_FILE_IO_H_
#define BESEDKA_PLATFORM_FILE_IO_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace besedka {

// Reads the regular file at `path` (UTF-8 file-system path) into `*out`.
// Returns false when it is missing, not a regular file or unreadable; `*out`
// is then unspecified. `*opened`, when given, receives the file's status as
// it was opened, before the first byte was read.
bool ReadWholeFile(const std::string& path, std::string* out, struct stat* opened = nullptr);

// A regular file read from its start, for a caller that reads it a piece at
// a time; ReadWholeFile's way of opening and reading it.
class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Opens the regular file at `path` (UTF-8 file-system path); false when
  // it is missing, not a regular file or unreadable. `*opened`, when given,
  // receives its status as it was opened, before the first byte was read.
  bool Open(const std::string& path, struct stat* opened = nullptr);

  // Reads the file's next bytes into `bytes`, all `size` of them unless the
  // file ends first. Returns the count read (0 at its end), or -1 when
  // reading fails.
  ssize_t Read(char* bytes, size_t size);

  // Appends the rest of the file to `*out`; false when reading fails.
  bool ReadRest(std::string* out);

 private:
  int fd_ = -1;
  uint64_t size_ = 0;  // as opened; the file may grow or shrink meanwhile
  uint64_t read_ = 0;  // bytes read so far
};

// What an atomic write achieved. A caller must tell kFailed from
// kUnconfirmed: after kUnconfirmed the change is made, and doing it again
// would do it twice.
enum class WriteResult {
  kFailed,       // nothing changed: the old file as it was, no temporary file left
  kDone,         // the new file in place and durable
  kUnconfirmed,  // the new file in place, but the flush of its folder failed:
                 // a power cut may still bring the old one back
};

// Replaces the file at `path` with `data` atomically: a temporary file in the
// same folder, written in one go, flushed to disk, renamed over the old one.
// `*written`, when given, receives the new file's status after the flush,
// before the rename (which keeps its inode, size and modification time).
WriteResult WriteFileAtomically(const std::string& path, std::string_view data,
                                struct stat* written = nullptr);

// As WriteFileAtomically, the file then private to its owner (mode 0600)
// whether it existed or not: for a copy of everything the user ever said.
WriteResult WritePrivateFileAtomically(const std::string& path, std::string_view data);

// A part of a file being written: `bytes`, or, when `from` is an open
// file, `length` bytes of that file from `offset` on (copied within the
// kernel where it can). `fail` makes the write fail instead.
struct FilePart {
  std::string_view bytes;
  int from = -1;
  uint64_t offset = 0;
  uint64_t length = 0;
  bool fail = false;
};

// As WriteFileAtomically, with the data made as it is written: `next_part`
// is called for the next part until it returns false. A part to copy that
// its file no longer holds whole makes the write fail.
// The file keeps the permission bits of the file it replaces (0644 for a
// new one, or `mode` when given) and, for a program running as root, its
// owner and group. A link is written through only where it and the file it
// names have one owner. A failing flush of the folder after the rename gives
// kUnconfirmed.
WriteResult WriteFileAtomicallyInParts(const std::string& path,
                                       const std::function<bool(FilePart*)>& next_part,
                                       struct stat* written = nullptr, int mode = -1);

// A file written whole and flushed to disk as a temporary file beside the
// file it is to replace, not yet in its place.
struct DurableTemp {
  std::string temp;    // the temporary file
  std::string target;  // the file it replaces, links resolved
};

// The first half of WriteFileAtomicallyInParts: the new file made durable
// under a temporary name (same rules, same arguments). False on failure,
// with no temporary file left behind.
bool WriteDurableTemp(const std::string& path, const std::function<bool(FilePart*)>& next_part,
                      DurableTemp* made, struct stat* written = nullptr, int mode = -1);

// A temporary file written whole beside the file it is to replace, not yet
// flushed: the first step of a write of several files whose flushes overlap.
struct WrittenTemp {
  int fd = -1;
  std::string temp;    // the temporary file
  std::string target;  // the file it replaces, links resolved
};

// The writing half of WriteDurableTemp (same rules, same arguments). False
// on failure, with no temporary file left behind.
bool WriteTemp(const std::string& path, const std::function<bool(FilePart*)>& next_part,
               WrittenTemp* made, int mode = -1);

// Starts writing `written` to the device without waiting, so that the
// device writes it while the caller writes the next file; the FlushTemp
// that follows finds little left to do. Only FlushTemp makes it durable.
void StartFlush(const WrittenTemp& written);

// The flushing half: waits until `*written` is on disk and closes it. False
// on failure, with the temporary file removed. `*status` as `*written` of
// WriteDurableTemp.
bool FlushTemp(WrittenTemp* written, DurableTemp* made, struct stat* status = nullptr);

// Closes and removes a temporary file that is not to be put in place.
void DiscardTemp(WrittenTemp* written);

// The second half of WriteFileAtomicallyInParts: renames `made.temp` over
// its target, then flushes the folder. kFailed when the rename fails (the
// temporary file is then removed), kUnconfirmed when the flush does.
WriteResult PutInPlace(const DurableTemp& made);

// Flushes the names in `folder` (renames, new and removed files) to disk.
bool SyncFolder(const std::string& folder);

// mkdir through the file operations in use (file_ops.h).
bool MakeFolder(const std::string& path, int mode = 0755);

// The folder part of a file-system path ("." when there is none).
std::string FolderOfPath(const std::string& path);

// Whether `name` is a temporary name of ours: "<stem>.tmp-" and six letters
// or digits, as mkstemp fills them in. `*stem`, when given, receives the
// stem (the name of the file it was to become).
bool IsTemporaryName(std::string_view name, std::string_view* stem = nullptr);

// Removes from `folder` the temporary files of atomic writes that never
// finished (their program was killed mid-write). Call it only while no other
// program can be writing there, that is, holding the folder's lock; or give
// `min_age_seconds` for a folder others may write to without it, so that only
// files left that long ago go. `only_of`, when given, limits it to the
// leftovers of that one file name. A `folder` that is a link is left alone:
// nothing is removed through a link.
void RemoveUnfinishedWrites(const std::string& folder, int min_age_seconds = 0,
                            std::string_view only_of = {});

// The file the link `link` names, all links resolved, into `*target`; false
// when it cannot be resolved or when the link's owner is not the target's
// (writes then refuse, as a kernel protecting links would). A path that is
// no link resolves to itself, resolved.
bool ResolveOwnLink(const std::string& link, std::string* target);

// The steps of an atomic write, for tests that make one of them fail the way
// a full disk or a failing device would.
enum class WriteStep { kNone, kOpen, kWrite, kFlush, kRename, kFlushFolder };

// Makes every later WriteFileAtomically fail at `step` (kNone: none fail).
// For tests only; not thread-safe.
void InjectWriteFailureForTesting(WriteStep step);

}  // namespace besedka

#endif  // BESEDKA_PLATFORM_FILE_IO_H_
