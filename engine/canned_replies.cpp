/*
 * Sorts out inputs that call for a fixed reaction and picks replies from a file; the keyword tests
 * take row number 0 from FindKeyRow as "not found".
 */
#include "engine/canned_replies.h"

#include "engine/random_row.h"
#include "engine/text.h"
#include "engine/word_lists.h"

namespace besedka {

bool IsAbuse(const LineList& abuse_list, std::string_view current_input) {
  return FindKeyRow(abuse_list, current_input) != 0;
}

bool HasTopic(std::string_view current_input) {
  return FindKeyRow(TopicList(), current_input) != 0;
}

bool IsFarewellPhrase(std::string_view current_input) {
  const LineList& farewells = FarewellList();
  // Whole rows are compared, so a farewell inside a longer input does not count.
  for (size_t row = 1; row < farewells.Count(); ++row) {
    if (farewells[row] == current_input) return true;
  }
  return false;
}

std::string PickReply(Disk* disk, const char* path, LineList* buffer, Random* random) {
  disk->Load(path, buffer);
  return RandomRow(*buffer, random);
}

}  // namespace besedka
