// Whole reply turns on random data files in memory: random inputs, files
// that are missing, unreadable, refuse saves or hold rows of any shape, and
// a clock set from the data. Besides never crashing or reading out of
// bounds (the engine is built with checked indexing here), every turn must
// keep the files in their form: no row with a line break, no row of the
// knowledge base or a pool lost, nothing written to a file only read.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_files.h"
#include "engine/reply_engine.h"
#include "engine/word_lists.h"
#include "formats/line_list_file.h"
#include "platform/file_error.h"
#include "testing/fake_clock.h"
#include "testing/memory_disk.h"

namespace besedka {
namespace {

const char* const kFiles[] = {kKnowledgeBaseFile, kQuestionPoolFile, kStatementPoolFile,
                              kRepeatRepliesFile, kAbuseRepliesFile, kLongPhraseRepliesFile};

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

// A file of the turn: rows of any bytes (as a plain-text file or an RTF
// document gives them), or missing, unreadable, or refusing saves.
void PutFile(FuzzedDataProvider* provider, const char* path, MemoryDisk* disk) {
  const uint8_t kind = provider->ConsumeIntegral<uint8_t>();
  const std::string bytes = provider->ConsumeRandomLengthString(2048);
  if (kind % 16 == 0) return;  // missing
  LineList rows;
  if (!DecodeLineList(bytes, &rows)) {
    disk->Put(path, LineList());
    disk->MakeUnreadable(path);
    return;
  }
  disk->Put(path, LineList(std::move(rows)));
  if (kind % 16 == 1) disk->FailSaves(path);
}

// Every row of `before` from row 1 on is still in `after`, in order, or was
// moved to the end with more text after it; `after` has at most one row
// more. Row 0 stays (a first row added to an empty file becomes row 0).
bool KeptKnowledgeBase(const LineList& before, const LineList& after) {
  if (after.Count() < before.Count() || after.Count() > before.Count() + 1) return false;
  if (!before.Empty() && after[0] != before[0]) return false;
  std::vector<std::string> moved;
  size_t j = 1;
  for (size_t i = 1; i < before.Count(); ++i) {
    if (j < after.Count() && after[j] == before[i]) {
      ++j;
    } else {
      moved.emplace_back(before[i]);
    }
  }
  if (moved.size() > 1) return false;
  for (const std::string& row : moved) {
    if (!std::any_of(after.begin() + static_cast<std::ptrdiff_t>(j), after.end(),
                     [&](std::string_view tail) {
                       return tail.size() > row.size() && tail.starts_with(row) &&
                              tail.back() == ';';
                     })) {
      return false;
    }
  }
  return true;
}

// `before` is a prefix of `after`, which has at most one row more.
bool KeptPool(const LineList& before, const LineList& after) {
  return after.Count() >= before.Count() && after.Count() <= before.Count() + 1 &&
         std::equal(before.begin(), before.end(), after.begin());
}

}  // namespace
}  // namespace besedka

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace besedka;
  FuzzedDataProvider provider(data, size);
  MemoryDisk disk;
  FakeClock clock;
  Random random;
  clock.Set(provider.ConsumeIntegral<uint32_t>());
  for (const char* path : kFiles) PutFile(&provider, path, &disk);
  ReplyEngine engine(&disk, &clock, &random);
  TurnState state;
  LineList self_dialogue_buffer = BuiltInAbuseList();
  if (provider.ConsumeBool()) {
    // In the Cpu\Cpu mode the buffer holds the exchange text.
    self_dialogue_buffer.Clear();
    SplitLines(provider.ConsumeRandomLengthString(256), &self_dialogue_buffer);
  }

  std::string comparison_line;
  const int turns = provider.ConsumeIntegralInRange(1, 4);
  for (int turn = 0; turn < turns && provider.remaining_bytes() > 0; ++turn) {
    // Text holds no NUL; the exchange text may hold line breaks.
    std::string input = provider.ConsumeRandomLengthString(300);
    std::replace(input.begin(), input.end(), '\0', ' ');
    if (provider.ConsumeBool()) comparison_line = provider.ConsumeRandomLengthString(300);
    clock.Advance(provider.ConsumeIntegral<uint16_t>());

    std::vector<LineList> before;
    for (const char* path : kFiles) before.push_back(disk.Get(path));
    disk.log().clear();
    std::string formatted;
    bool failed = false;
    try {
      formatted = engine.Answer(input, comparison_line, self_dialogue_buffer, &state);
    } catch (const FileError&) {
      failed = true;
    }
    if (!failed && formatted.empty() != input.empty()) {
      std::abort();
    }
    if (HasLineBreakOrNul(state.current_reply)) std::abort();
    for (const std::string& entry : disk.log()) {
      // The reply files are only ever read.
      for (const char* path : {kRepeatRepliesFile, kAbuseRepliesFile, kLongPhraseRepliesFile}) {
        if (entry == std::string("save ") + path) std::abort();
      }
    }
    for (size_t f = 0; f < std::size(kFiles); ++f) {
      const LineList after = disk.Get(kFiles[f]);
      // Loaded rows never hold these, so a saved one must not either.
      for (std::string_view row : after) {
        if (HasLineBreakOrNul(row)) std::abort();
      }
      if (f == 0 && !KeptKnowledgeBase(before[f], after)) std::abort();
      if ((f == 1 || f == 2) && !KeptPool(before[f], after)) std::abort();
    }
    // As the conversation does after a turn that got through its output.
    if (!failed && !formatted.empty()) {
      comparison_line = formatted;
      state.previous_reply_raw = state.current_reply;
      state.previous_reply_upper = state.current_reply;
    }
  }
  return 0;
}
