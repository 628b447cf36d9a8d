/*
 * Builds a save as a queue of closures and runs it lazily. The methods that name a step only
 * append to steps_; nothing is copied, encoded or checked until Write has WriteTemp pull parts
 * through Next, which runs the steps in the order they were added.
 */
#include "store/save_parts.h"

#include <utility>

namespace besedka {

bool SaveParts::Write(const std::string& path, WrittenTemp* made) {
  return WriteTemp(
      path, [this](FilePart* part) { return Next(part); }, made);
}

bool SaveParts::Next(FilePart* part) {
  // A step stays in front while it gives parts and is dropped at its first false; the loop then
  // tries the next one at once, so a step that writes nothing doesn't end the save early.
  while (!steps_.empty()) {
    if (steps_.front()(part)) return true;
    steps_.pop_front();
  }
  return false;
}

void SaveParts::Copy(int fd, uint64_t offset, uint64_t length) {
  if (length == 0) return;
  steps_.push_back([fd, offset, length, given = false](FilePart* part) mutable {
    if (given) return false;
    given = true;
    part->from = fd;
    part->offset = offset;
    part->length = length;
    return true;
  });
}

void SaveParts::Encode(RtfEncoder* encoder, size_t part_bytes, std::string* buffer,
                       std::function<void()> after_part) {
  steps_.push_back([=, after = std::move(after_part)](FilePart* part) {
    if (!encoder->Next(part_bytes, buffer)) return false;
    if (after) after();
    part->bytes = *buffer;
    return true;
  });
}

void SaveParts::Bytes(std::string_view bytes) {
  steps_.push_back([bytes, given = false](FilePart* part) mutable {
    if (given) return false;
    given = true;
    part->bytes = bytes;
    return true;
  });
}

void SaveParts::CheckUnchanged(int fd, const FileIdentity& identity) {
  // The identity is held by reference, so it must outlive the save. The check runs at the step's
  // turn, after the copies listed before it.
  steps_.push_back([fd, &identity](FilePart* part) {
    part->fail = !identity.StillOf(fd);
    return part->fail;
  });
}

void SaveParts::Then(std::function<void()> action) {
  steps_.push_back([action = std::move(action)](FilePart*) {
    action();
    return false;
  });
}

void SaveParts::Parts(std::function<bool(FilePart*)> next) { steps_.push_back(std::move(next)); }

}  // namespace besedka
