#include "store/real_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>

#include "formats/line_list_file.h"
#include "formats/rtf.h"
#include "formats/rtf_file.h"
#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/path.h"
#include "store/kept_copy.h"
#include "store/save_parts.h"

namespace besedka {
namespace {

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

}  // namespace

RealDisk::RealDisk(std::string working_dir) : working_dir_(std::move(working_dir)) {}

void RealDisk::Load(const std::string& path, LineList* lines) {
  FinishPreload();
  const std::string file = ResolvePath(path, working_dir_);
  struct stat st;
  if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && cache_.Fill(file, st, lines)) return;

  const timespec seen_at = Now();
  ++files_read_;
  // Read aside: a file that cannot be read, or is neither RTF nor text,
  // leaves the list its rows. An RTF file is read a piece at a time, so
  // that a load holds its rows and one piece of it; a text file whole, as
  // its decoding needs the whole.
  LineList rows;
  const RtfFileRead read = ReadRtfFile(file, &buffer_, &rows, &st);
  if (read == RtfFileRead::kCannotOpen) {
    cache_.Forget(file);
    throw FileError::CannotOpen(path);
  }
  if (read == RtfFileRead::kNotRtf && !DecodeLineList(buffer_, &rows)) {
    cache_.Forget(file);
    throw FileError::FailedToLoadStream(path);
  }
  cache_.Release(lines);
  *lines = std::move(rows);
  cache_.Remember(file, st, seen_at, *lines);
  // The rows are what is kept of a file; its bytes are not needed again,
  // and a buffer kept between turns would be memory held for nothing.
  std::string().swap(buffer_);
}

void RealDisk::LoadText(const std::string& path, size_t max_bytes, std::string* text) {
  FinishPreload();
  const std::string file = ResolvePath(path, working_dir_);
  struct stat st;
  // Refused before reading: a huge file must not fill the memory first.
  if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) > max_bytes) {
    throw FileError::TooLarge(path);
  }
  ++files_read_;
  std::string bytes;
  if (!ReadWholeFile(file, &bytes)) throw FileError::CannotOpen(path);
  if (bytes.size() > max_bytes) throw FileError::TooLarge(path);  // it grew meanwhile
  LineList rows;
  if (!DecodeLineList(bytes, &rows)) throw FileError::FailedToLoadStream(path);
  const bool final_break = IsRtf(bytes)
                               ? !rows.Empty()
                               : !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
  std::string joined;
  for (size_t i = 0; i < rows.Count(); ++i) {
    if (i > 0) joined += "\r\n";
    joined += rows[i];
  }
  if (final_break && !rows.Empty()) joined += "\r\n";
  *text = std::move(joined);
}

void RealDisk::SaveRtf(const std::string& path, const LineList& lines) {
  size_t saved = 0;
  SaveRtfTogether({{path, &lines}}, &saved);
}

void RealDisk::SaveRtfTogether(const std::vector<RtfSave>& saves, size_t* saved) {
  FinishPreload();
  *saved = 0;
  const size_t count = saves.size();
  std::vector<std::string> files(count);
  std::vector<WrittenTemp> temps(count);
  std::vector<DurableTemp> durable(count);
  std::vector<struct stat> written(count);
  std::vector<char> exact(count, 0);
  // For a RowFile's added rows: the file read whole, where it had to be.
  std::vector<LineList> wholes(count);
  std::vector<char> read_whole(count, 0);
  const auto lines_of = [&](size_t i) -> const LineList* {
    if (saves[i].lines != nullptr) return saves[i].lines;
    if (saves[i].file->rows() != nullptr) return saves[i].file->rows();
    return read_whole[i] != 0 ? &wholes[i] : nullptr;
  };
  // Every file is written before any is waited for, so that the device
  // flushes them at once; then they go in place one by one, in order, each
  // rename made durable before the next, so that a cut leaves the files
  // before some point saved and the rest as they were.
  size_t ready = 0;
  while (ready < count && DataLocked()) {
    files[ready] = ResolvePath(saves[ready].path, working_dir_);
    bool file_exact = false;
    if (const LineList* lines = lines_of(ready); lines != nullptr) {
      if (!WriteRtfTemp(files[ready], *lines, &temps[ready], &file_exact)) break;
    } else {
      bool whole = false;
      if (!WriteAddedTemp(saves[ready].path, files[ready], saves[ready].file, &wholes[ready],
                          &whole, &temps[ready], &file_exact)) {
        break;
      }
      read_whole[ready] = whole;
    }
    exact[ready] = file_exact;
    if (count > 1) StartFlush(temps[ready]);
    ++ready;
  }
  size_t flushed = 0;
  while (flushed < ready && FlushTemp(&temps[flushed], &durable[flushed], &written[flushed])) {
    ++flushed;
  }
  for (size_t i = flushed; i < ready; ++i) DiscardTemp(&temps[i]);
  while (*saved < flushed) {
    const size_t i = *saved;
    const WriteResult put = PutInPlace(durable[i]);
    if (put == WriteResult::kFailed) break;
    // In place all the same: saved, only not confirmed.
    if (put == WriteResult::kUnconfirmed) unconfirmed_.push_back(saves[i].path);
    if (const LineList* lines = lines_of(i); saves[i].lines != nullptr || saves[i].file->rows()) {
      Saved(files[i], written[i], *lines, exact[i] != 0);
    } else {
      // Its rows are not held: nothing of them to remember.
      Saved(files[i], written[i], LineList(), false);
      SavedAdded(files[i], saves[i].file, read_whole[i] != 0 ? &wholes[i] : nullptr, exact[i] != 0);
    }
    ++*saved;
  }
  if (*saved == count) return;
  for (size_t i = *saved + 1; i < flushed; ++i) CurrentFileOps().Unlink(durable[i].temp.c_str());
  // What is kept of the files not saved describes files that are not there.
  for (size_t i = *saved; i < ready; ++i) {
    images_.erase(files[i]);
    cache_.Forget(files[i]);
  }
  throw FileError::CannotCreate(saves[*saved].path);
}

bool RealDisk::WriteRtfTemp(const std::string& file, const LineList& lines, WrittenTemp* temp,
                            bool* exact) {
  const LineList& rows = lines;
  auto image = images_.find(file);
  if (image != images_.end() && !WriteReusing(file, rows, &image->second, temp, exact)) {
    images_.erase(image);
    image = images_.end();
  }
  if (image != images_.end()) return true;
  SavedRtf built;
  built.Clear();
  bool build = false;
  size_t next_row = 0;
  std::vector<uint64_t> row_bytes;
  RtfEncoder encoder(rows);
  encoder.RecordRowBytes(&row_bytes);
  uint64_t size = 0;
  SaveParts parts;
  parts.Encode(&encoder, kPartBytes, &buffer_, [&] {
    // Kept for files that take more than one part to write (a smaller first
    // part is the whole file); the rows are known while they are still in
    // the processor's cache.
    if (size == 0) build = buffer_.size() >= kPartBytes;
    if (build) {
      for (const uint64_t bytes : row_bytes) built.Appended(rows[next_row++], bytes);
    }
    row_bytes.clear();
    size += buffer_.size();
  });
  if (!parts.Write(file, temp)) return false;
  *exact = encoder.exact();
  if (size > kPartBytes) {
    built.exact = *exact;
    images_.insert_or_assign(file, std::move(built));
  }
  return true;
}

bool RealDisk::WriteReusing(const std::string& file, const LineList& rows, SavedRtf* image,
                            WrittenTemp* temp, bool* exact) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // see ReadWholeFile
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && FileIdentity::Of(st) == image->identity &&
            static_cast<uint64_t>(st.st_size) == image->FileBytes();
  if (ok) {
    const SavedRtf::Plan plan = image->PlanSave(rows);
    std::vector<uint64_t> row_bytes;
    // The rows between the kept and the shifted ones, then those after,
    // added to the image as they are written.
    size_t next_row = plan.kept + plan.between + plan.shifted;
    RtfEncoder between(rows, plan.kept, plan.kept + plan.between);
    RtfEncoder encoder(rows, next_row, rows.Count());
    between.RecordRowBytes(&row_bytes);
    encoder.RecordRowBytes(&row_bytes);
    SaveParts parts;
    parts.Copy(fd, 0, plan.kept_bytes);
    if (plan.between > 0) parts.Encode(&between, kPartBytes, &buffer_);
    parts.Then([&] {
      image->Reused(plan, rows, row_bytes);
      row_bytes.clear();
    });
    parts.Copy(fd, plan.shifted_offset, plan.shifted > 0 ? plan.shifted_bytes : 0);
    parts.Encode(&encoder, kPartBytes, &buffer_, [&] {
      for (const uint64_t bytes : row_bytes) image->Appended(rows[next_row++], bytes);
      row_bytes.clear();
    });
    // What was copied must be the file as saved: a change made to it
    // meanwhile fails this write (the caller writes every row then).
    parts.CheckUnchanged(fd, image->identity);
    ok = parts.Write(file, temp);
    if (ok) {
      *exact = image->exact && between.exact() && encoder.exact();
      image->exact = *exact;
    }
  }
  close(fd);
  return ok;
}

void RealDisk::SaveText(const std::string& path, const LineList& lines) {
  FinishPreload();
  if (!DataLocked()) throw FileError::CannotCreate(path);
  EncodePlainText(lines, &buffer_);
  const std::string file = ResolvePath(path, working_dir_);
  struct stat written;
  const WriteResult result = WriteFileAtomically(file, buffer_, &written);
  if (result == WriteResult::kFailed) throw FileError::CannotCreate(path);
  if (result == WriteResult::kUnconfirmed) unconfirmed_.push_back(path);
  // Not remembered: plain text may load back otherwise (a text that reads
  // as UTF-8 is decoded).
  images_.erase(file);
  Saved(file, written, lines, false);
}

std::vector<std::string> RealDisk::TakeUnconfirmedSaves() {
  std::vector<std::string> paths;
  paths.swap(unconfirmed_);
  return paths;
}

bool RealDisk::SameFile(const std::string& a, const std::string& b) {
  const std::string file_a = ResolvePath(a, working_dir_);
  const std::string file_b = ResolvePath(b, working_dir_);
  struct stat status_a, status_b;
  if (stat(file_a.c_str(), &status_a) == 0 && stat(file_b.c_str(), &status_b) == 0) {
    return status_a.st_dev == status_b.st_dev && status_a.st_ino == status_b.st_ino;
  }
  return file_a == file_b;
}

void RealDisk::LockData() {
  if (!lock_ || !lock_->held()) {
    std::string folder = ResolvePath("Base", working_dir_);
    struct stat st;
    locks_base_ = stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!locks_base_) folder = working_dir_;
    lock_ = std::make_unique<DataFolderLock>(std::move(folder));
  }
  const bool outermost = !lock_->held();
  if (lock_->Lock() && outermost && locks_base_) RemoveLeftovers();
}

bool RealDisk::DataLocked() const { return !lock_ || !lock_->held() || lock_->locked(); }

void RealDisk::RemoveLeftovers() {
  // A save cut off by a kill leaves its temporary file beside the file it
  // was saving. With the lock held no other program of ours writes in Base
  // or in the folders a restore keeps old files in, so any there now is
  // such a leftover. Elsewhere (a link's target folder, the exchange folder)
  // another program may be writing without our lock: only old ones go there.
  // The working folder itself may be anybody's: never there.
  constexpr int kSurelyDeadSeconds = 600;
  const std::string& base = lock_->folder();
  RemoveUnfinishedWrites(base);
  if (DIR* dir = opendir(base.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string file = base + "/" + entry->d_name;
      struct stat st;
      if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
      // Only the leftovers of the file the link names: the folder there is
      // somebody else's.
      std::string target;
      if (!ResolveOwnLink(file, &target)) continue;
      RemoveUnfinishedWrites(FolderOfPath(target), kSurelyDeadSeconds,
                             std::string_view(target).substr(target.rfind('/') + 1));
    }
    closedir(dir);
  }
  RemoveUnfinishedWrites(ResolvePath("D", working_dir_), kSurelyDeadSeconds);
  if (DIR* dir = opendir(working_dir_.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      // A kept copy cut off while it was made is no copy at all: its
      // half-made folder goes. The switch journal never names it, and was
      // finished before this sweep.
      if (IsHalfMadeKeptFolderName(entry->d_name)) {
        RemoveHalfMadeKeptFolder(working_dir_, entry->d_name);
      } else if (std::string_view(entry->d_name).starts_with(kKeptFolderPrefix)) {
        RemoveUnfinishedWrites(working_dir_ + "/" + entry->d_name);
      }
    }
    closedir(dir);
  }
}

void RealDisk::UnlockData() {
  if (lock_) lock_->Unlock();
}

void RealDisk::Saved(const std::string& file, const struct stat& written, const LineList& lines,
                     bool remember) {
  std::string().swap(buffer_);
  // Remembered only when the file there now is the one just written: same
  // inode, size and modification time (the rename changed its change time).
  const timespec seen_at = Now();
  struct stat now;
  const bool ours = stat(file.c_str(), &now) == 0 && now.st_dev == written.st_dev &&
                    now.st_ino == written.st_ino && now.st_size == written.st_size &&
                    now.st_mtim.tv_sec == written.st_mtim.tv_sec &&
                    now.st_mtim.tv_nsec == written.st_mtim.tv_nsec;
  if (ours && remember) {
    cache_.Remember(file, now, seen_at, lines);
  } else {
    cache_.Forget(file);
  }
  const auto image = images_.find(file);
  if (image == images_.end()) return;
  if (ours && cache_.TimestampsTellChanges(file, now, seen_at)) {
    image->second.identity = FileIdentity::Of(now);
  } else {
    images_.erase(image);
  }
}

}  // namespace besedka
