// What a data file may look like after a run that was cut off at any moment:
// the file as it was, or a whole file the program wrote, which has kept
// every row it had. Each check returns "" when the file passes, otherwise
// what is wrong, in English.
#ifndef BESEDKA_RELIABILITY_DATA_CHECK_H_
#define BESEDKA_RELIABILITY_DATA_CHECK_H_

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace besedka {

using FileRows = std::vector<std::string>;

// Rows of a file's bytes, as the program loads them; "" or why not.
std::string LoadRows(std::string_view bytes, FileRows* rows);

// A file the program saved: exactly the RTF document its writer makes for
// the rows it holds, so nothing of it is torn off or mixed with another
// version. Fills `rows`.
std::string CheckWholeSave(std::string_view bytes, FileRows* rows);

// The phrases of a run as the learning stores them (Windows-1251): as
// answers and pool rows (the formatted phrase) and as questions (the same,
// upper-cased).
struct Learned {
  std::set<std::string> phrases;
  std::set<std::string> questions;
};

// The knowledge base after learning turns: the header row is unchanged, no
// row of `before` is lost or reordered except that a row may move to the
// end with learned answers ("phrase;") added, and every other new row at the
// end is a learned question with "^" and learned answers.
std::string CheckKnowledgeBaseGrowth(const FileRows& before, const FileRows& after,
                                     const Learned& learned);

// A file that only grows at its end (a pool, the log): `before` is a prefix
// of `after`; with `allowed` given, each added row is one of them.
std::string CheckAppended(const FileRows& before, const FileRows& after,
                          const std::set<std::string>* allowed = nullptr);

}  // namespace besedka

#endif  // BESEDKA_RELIABILITY_DATA_CHECK_H_
