// The three built-in word lists of the main window, as Windows-1251 rows.
// Row 0 of each is empty and never consulted; spaces and marks at either end
// of a row are part of its key.
#ifndef BESEDKA_ENGINE_WORD_LISTS_H_
#define BESEDKA_ENGINE_WORD_LISTS_H_

#include "formats/line_list.h"

namespace besedka {

// The abuse list (Memo1 at start-up, 63 rows): keys for the keyword scan.
// The conversation starts its self-dialogue buffer as a copy of it.
const LineList& BuiltInAbuseList();

// The farewell list (Memo2, 48 rows): whole inputs that end the program.
const LineList& FarewellList();

// The topic list (Memo4, 37 rows): keys that hold the previous reply.
const LineList& TopicList();

}  // namespace besedka

#endif  // BESEDKA_ENGINE_WORD_LISTS_H_
