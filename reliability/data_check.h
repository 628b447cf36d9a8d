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

// One learning turn whose pool step applies: it appends `phrase` to a pool,
// then adds a row whose question is `question` to the knowledge base.
struct LearningTurn {
  std::string phrase;
  std::string question;  // without the "^"
};

// The pools (all their rows) and the knowledge base after `turns` were fed
// in order and cut off at any moment: they are as the turns' steps, from
// the first on, leave them. The turns whose phrase a pool holds are the
// first m; the turns whose question the knowledge base holds are the same,
// or all but the last of them (that turn was cut off after its pool step).
std::string CheckTurnsInOrder(const FileRows& pools, const FileRows& words,
                              const std::vector<LearningTurn>& turns);

}  // namespace besedka

#endif  // BESEDKA_RELIABILITY_DATA_CHECK_H_
