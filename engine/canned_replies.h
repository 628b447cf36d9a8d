// The fixed reactions of a turn: a phrase repeated at once, abuse, personal
// topics, very long phrases and farewells, and the pick of a reply from a
// reply file. All texts are Windows-1251.
#ifndef BESEDKA_ENGINE_CANNED_REPLIES_H_
#define BESEDKA_ENGINE_CANNED_REPLIES_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/line_list.h"
#include "platform/random.h"
#include "store/disk.h"

namespace besedka {

// A formatted phrase this long or longer may get a long-phrase reply.
inline constexpr size_t kLongPhraseBound = 110;

// The formatted phrase equals the comparison line, byte for byte.
inline bool IsRepeat(std::string_view formatted_phrase, std::string_view comparison_line) {
  return formatted_phrase == comparison_line;
}

// A row of `abuse_list` from row 1 on occurs in the current input (keyword
// scan). Empty rows, which an exchange file can bring in, are never found.
bool IsAbuse(const LineList& abuse_list, std::string_view current_input);

// A row of the topic list occurs in the current input (keyword scan).
bool HasTopic(std::string_view current_input);

inline bool IsLongPhrase(std::string_view formatted_phrase) {
  return formatted_phrase.size() >= kLongPhraseBound;
}

// The current input equals a row of the farewell list from row 1 on.
bool IsFarewellPhrase(std::string_view current_input);

// Loads the reply file `path` afresh into `buffer` and returns a random row
// of it, row 0 included ("" for an empty file). Throws FileError when the
// file cannot be loaded; no draw is made then.
std::string PickReply(Disk* disk, const char* path, LineList* buffer, Random* random);

}  // namespace besedka

#endif  // BESEDKA_ENGINE_CANNED_REPLIES_H_
