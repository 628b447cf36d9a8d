#include "server/batch_disk.h"

#include <utility>

#include "platform/file_error.h"

namespace besedka {

// A pool as the batch left it: the file below (never changed within the
// batch, so its rows stay as they were read), then the rows added since.
class BatchDisk::BatchRowFile : public RowFile {
 public:
  BatchRowFile(std::shared_ptr<RowFile> base, std::vector<std::string> added)
      : base_(std::move(base)), base_count_(base_->Count()), added_(std::move(added)) {}

  size_t Count() const override { return base_count_ + added_.size(); }
  std::string Row(size_t row) override {
    return row < base_count_ ? base_->Row(row) : added_[row - base_count_];
  }
  bool Holds(std::string_view text, size_t first) override {
    if (first < base_count_ && base_->Holds(text, first)) return true;
    for (size_t i = first > base_count_ ? first - base_count_ : 0; i < added_.size(); ++i) {
      if (added_[i] == text) return true;
    }
    return false;
  }
  void Add(std::string_view row) override { added_.emplace_back(row); }

  const std::shared_ptr<RowFile>& base() const { return base_; }
  const std::vector<std::string>& added() const { return added_; }

 private:
  std::shared_ptr<RowFile> base_;
  size_t base_count_;
  std::vector<std::string> added_;
};

BatchDisk::BatchDisk(Disk* disk) : disk_(disk) {}

BatchDisk::~BatchDisk() {
  // A batch never committed (the program ends in its middle) writes nothing.
  if (held_) disk_->UnlockData();
}

std::string BatchDisk::Key(const std::string& path) {
  std::string key = path;
  for (char& c : key) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

BatchDisk::Pending* BatchDisk::Find(const std::string& path) {
  if (pending_.empty()) return nullptr;
  auto it = pending_.find(Key(path));
  return it == pending_.end() ? nullptr : &it->second;
}

BatchDisk::Pending& BatchDisk::Enter(const std::string& path) {
  const std::string key = Key(path);
  auto [it, added] = pending_.try_emplace(key);
  if (added) {
    it->second.path = path;
    order_.push_back(key);
  }
  ++saves_held_;
  return it->second;
}

void BatchDisk::CheckLocked(const std::string& path) const {
  if (!disk_->DataLocked()) throw FileError::CannotCreate(path);
}

void BatchDisk::Load(const std::string& path, LineList* lines) {
  Pending* pending = Find(path);
  if (pending == nullptr) {
    auto it = committed_.empty() ? committed_.end() : committed_.find(Key(path));
    if (it == committed_.end()) {
      disk_->Load(path, lines);
      return;
    }
    // Loaded through the list that saved it: the disk below tells at the
    // cost of a look at the file whether another program changed it since.
    LineList& kept = *it->second.lines;
    const uint64_t before = kept.stamp();
    try {
      disk_->Load(path, &kept);
    } catch (...) {
      committed_.erase(it);
      throw;
    }
    // Unchanged, and `lines` the list that saved those rows: it holds them.
    if (kept.stamp() == before && lines->stamp() == it->second.saved_from) return;
    *lines = kept;
    it->second.saved_from = lines->stamp();
    return;
  }
  if (pending->lines) {
    // The list that saved the rows, unchanged since (its stamp tells), holds
    // them already: the turn after a learning turn loads its knowledge base
    // so, and a large one is not copied again.
    if (lines->stamp() != pending->saved_from) *lines = *pending->lines;
    return;
  }
  LineList rows;
  for (size_t i = 0; i < pending->base->Count(); ++i) rows.AddRow(pending->base->Row(i));
  for (const std::string& row : pending->added) rows.AddRow(row);
  *lines = std::move(rows);
}

std::unique_ptr<RowFile> BatchDisk::LoadRowFile(const std::string& path) {
  Pending* pending = Find(path);
  if (pending == nullptr) {
    return std::make_unique<BatchRowFile>(std::shared_ptr<RowFile>(disk_->LoadRowFile(path)),
                                          std::vector<std::string>());
  }
  if (pending->lines) {
    return std::make_unique<BatchRowFile>(std::make_shared<ListRowFile>(*pending->lines),
                                          std::vector<std::string>());
  }
  return std::make_unique<BatchRowFile>(pending->base, pending->added);
}

void BatchDisk::SaveRtf(const std::string& path, const LineList& lines) {
  if (!held_) {
    disk_->SaveRtf(path, lines);
    return;
  }
  CheckLocked(path);
  Pending& pending = Enter(path);
  // Into the rows held back before, whose memory is reused.
  if (pending.lines) {
    *pending.lines = lines;
  } else {
    pending.lines = std::make_unique<LineList>(lines);
  }
  pending.saved_from = lines.stamp();
  pending.base.reset();
  pending.added.clear();
}

void BatchDisk::SaveRtfTogether(const std::vector<RtfSave>& saves, size_t* saved) {
  if (!held_) {
    // Outside a batch the row files are still ours: hand the disk below its own.
    std::vector<std::vector<std::string>> added(saves.size());
    std::vector<RtfSave> below = saves;
    for (size_t i = 0; i < below.size(); ++i) {
      auto* file = dynamic_cast<BatchRowFile*>(below[i].file);
      if (below[i].lines != nullptr || file == nullptr) continue;
      for (const std::string& row : file->added()) file->base()->Add(row);
      below[i].file = file->base().get();
    }
    disk_->SaveRtfTogether(below, saved);
    return;
  }
  *saved = 0;
  for (const RtfSave& save : saves) {
    CheckLocked(save.path);
    auto* file = dynamic_cast<BatchRowFile*>(save.file);
    if (save.lines != nullptr || file == nullptr) {
      SaveRtf(save.path, save.lines != nullptr ? *save.lines : *save.file->rows());
    } else {
      Pending& pending = Enter(save.path);
      pending.lines.reset();
      pending.base = file->base();
      pending.added = file->added();
    }
    ++*saved;
  }
}

void BatchDisk::SaveText(const std::string& path, const LineList& lines) {
  disk_->SaveText(path, lines);
}

void BatchDisk::LoadText(const std::string& path, size_t max_bytes, std::string* text) {
  disk_->LoadText(path, max_bytes, text);
}

std::vector<std::string> BatchDisk::TakeUnconfirmedSaves() { return disk_->TakeUnconfirmedSaves(); }

bool BatchDisk::SameFile(const std::string& a, const std::string& b) {
  return disk_->SameFile(a, b);
}

void BatchDisk::LockData() {
  if (!held_) {
    disk_->LockData();
    held_ = true;
  }
  ++depth_;
}

void BatchDisk::UnlockData() { --depth_; }

bool BatchDisk::DataLocked() const { return disk_->DataLocked(); }

void BatchDisk::Commit() {
  if (!held_) return;
  // Whatever happens, the batch ends here and the folder is free again.
  struct EndBatch {
    BatchDisk* disk;
    ~EndBatch() {
      disk->pending_.clear();
      disk->order_.clear();
      disk->held_ = false;
      disk->disk_->UnlockData();
    }
  } end{this};
  if (order_.empty()) return;
  std::vector<RtfSave> saves;
  saves.reserve(order_.size());
  for (const std::string& key : order_) {
    Pending& pending = pending_.at(key);
    if (pending.lines) {
      saves.push_back({pending.path, pending.lines.get()});
      continue;
    }
    // The file below takes the batch's rows only now: until here it had
    // to stay as read.
    for (const std::string& row : pending.added) pending.base->Add(row);
    saves.push_back({pending.path, nullptr, pending.base.get()});
  }
  size_t saved = 0;
  try {
    disk_->SaveRtfTogether(saves, &saved);
  } catch (...) {
    // What the failed save's files hold is not known now: read them again.
    for (const std::string& key : order_) committed_.erase(key);
    throw;
  }
  for (const std::string& key : order_) {
    Pending& pending = pending_.at(key);
    if (pending.lines) {
      committed_[key] = Committed{std::move(pending.lines), pending.saved_from};
    } else {
      committed_.erase(key);
    }
  }
}

}  // namespace besedka
