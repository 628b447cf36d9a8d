// The parts of a file being saved, named in the order they are written:
// bytes copied from the file as this disk saved it, rows encoded as RTF,
// literal bytes, and a closing check that what was copied is still that
// file. A save lists its steps once and hands Next to WriteTemp, which pulls
// the parts one at a time, so no save keeps more than a part in memory.
//
// Failure: a step that finds the save cannot be made whole (a file changed
// under it, a read that failed) gives a part with `fail` set, and WriteTemp
// then fails the whole write; nothing is put in place.
#ifndef BESEDKA_STORE_SAVE_PARTS_H_
#define BESEDKA_STORE_SAVE_PARTS_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "formats/rtf.h"
#include "platform/file_io.h"
#include "store/line_list_cache.h"

namespace besedka {

class SaveParts {
 public:
  // Writes the parts into a temporary file for `path`, as WriteTemp does
  // (same rules, same failures); the steps are used up.
  bool Write(const std::string& path, WrittenTemp* made);
  // Gives the next part into `*part`; false once every step is done.
  bool Next(FilePart* part);

  // `length` bytes of the open file `fd` from `offset` on, copied within the
  // kernel where it can; nothing for a length of 0.
  void Copy(int fd, uint64_t offset, uint64_t length);
  // The parts of `*encoder` (which must outlive the save), `part_bytes` at a
  // time through `*buffer`; `after_part`, when given, runs after each part
  // is encoded, while its rows' sizes are fresh (for a saved image).
  void Encode(RtfEncoder* encoder, size_t part_bytes, std::string* buffer,
              std::function<void()> after_part = {});
  // `bytes` as they are; they must outlive the save.
  void Bytes(std::string_view bytes);
  // Fails the save unless the open file `fd` is still `identity`: what was
  // copied from it must be the file as saved.
  void CheckUnchanged(int fd, const FileIdentity& identity);
  // Runs `action` once the steps before it are done, writing nothing.
  void Then(std::function<void()> action);
  // Parts made by `next` (as Next: true with a part given, false when done),
  // for a step that reads while it writes.
  void Parts(std::function<bool(FilePart*)> next);

 private:
  std::deque<std::function<bool(FilePart*)>> steps_;
};

}  // namespace besedka

#endif  // BESEDKA_STORE_SAVE_PARTS_H_
