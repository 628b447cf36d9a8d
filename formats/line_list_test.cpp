#include "formats/line_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "formats/line_list_file.h"
#include "testing/text.h"

namespace besedka {
namespace {

TEST(LineListTest, AddSplitsAtEveryKindOfLineBreak) {
  LineList list;
  list.Add("one");
  list.Add("");
  list.Add("a\r\n.");
  list.Add("b\rc\nd");
  EXPECT_EQ(list, (LineList{"one", "", "a", ".", "b", "c", "d"}));
  EXPECT_EQ(list.Text(), "one\r\n\r\na\r\n.\r\nb\r\nc\r\nd\r\n");
}

TEST(LineListTest, DeleteOutOfRangeDoesNothing) {
  LineList list{"a", "b"};
  list.Delete(5);
  list.Delete(0);
  EXPECT_EQ(list, (LineList{"b"}));
}

// Every change, on a list and on a vector of strings side by side: the rows
// must stay the same, and every change must give the list a new stamp.
TEST(LineListTest, ChangesKeepTheRowsAStringVectorWould) {
  using Rows = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<void(LineList*)> list;
    std::function<void(Rows*)> rows;
  };
  const std::string long_row(100000, '\xe0');
  const Case cases[] = {
      {"delete the first", [](LineList* l) { l->Delete(0); },
       [](Rows* r) { r->erase(r->begin()); }},
      {"delete a middle one", [](LineList* l) { l->Delete(2); },
       [](Rows* r) { r->erase(r->begin() + 2); }},
      {"delete the last", [](LineList* l) { l->Delete(l->Count() - 1); },
       [](Rows* r) { r->pop_back(); }},
      {"set shorter", [](LineList* l) { l->Set(1, "b"); }, [](Rows* r) { (*r)[1] = "b"; }},
      {"set longer", [](LineList* l) { l->Set(1, "a much longer row"); },
       [](Rows* r) { (*r)[1] = "a much longer row"; }},
      {"set empty", [](LineList* l) { l->Set(3, ""); }, [](Rows* r) { (*r)[3] = ""; }},
      {"set to another of its rows", [](LineList* l) { l->Set(0, (*l)[4]); },
       [](Rows* r) { (*r)[0] = (*r)[4]; }},
      {"add one of its own rows", [](LineList* l) { l->AddRow((*l)[1]); },
       [](Rows* r) { r->push_back((*r)[1]); }},
      {"insert first", [](LineList* l) { l->Insert(0, "new"); },
       [](Rows* r) { r->insert(r->begin(), "new"); }},
      {"insert in the middle", [](LineList* l) { l->Insert(3, ""); },
       [](Rows* r) { r->insert(r->begin() + 3, ""); }},
      {"insert last", [](LineList* l) { l->Insert(l->Count(), "end"); },
       [](Rows* r) { r->push_back("end"); }},
      {"a very long row", [&](LineList* l) { l->Add(long_row); },
       [&](Rows* r) { r->push_back(long_row); }},
      {"truncate", [](LineList* l) { l->Truncate(2); }, [](Rows* r) { r->resize(2); }},
      // A mark list shorter than the rows leaves the rest.
      {"delete marked",
       [](LineList* l) {
         l->DeleteMarked({false, true, true, false});
       },
       [](Rows* r) { r->erase(r->begin() + 1, r->begin() + std::min<size_t>(3, r->size())); }},
      {"delete all marked", [](LineList* l) { l->DeleteMarked(std::vector<bool>(9, true)); },
       [](Rows* r) { r->clear(); }},
      {"append itself", [](LineList* l) { l->Append(*l); },
       [](Rows* r) {
         const Rows copy = *r;
         r->insert(r->end(), copy.begin(), copy.end());
       }},
      {"clear", [](LineList* l) { l->Clear(); }, [](Rows* r) { r->clear(); }},
  };
  const Rows start = {"first row", "second", "", "\xcf\xf0\xe8\xe2\xe5\xf2.^\xc4\xe0;", "last"};
  for (const Case& c : cases) {
    LineList list(start);
    Rows rows = start;
    // Each change twice over: the second acts on what the first left.
    for (int round = 0; round < 2 && !rows.empty(); ++round) {
      const uint64_t before = list.stamp();
      c.list(&list);
      c.rows(&rows);
      EXPECT_NE(list.stamp(), before) << c.name;
      ASSERT_EQ(list, rows) << c.name << ", round " << round;
      size_t bytes = 0;
      for (const std::string& row : rows) bytes += row.size();
      EXPECT_EQ(list.TextBytes(), bytes) << c.name;
      EXPECT_EQ(list.ToVector(), rows) << c.name;
      EXPECT_EQ(LineList(list), list) << c.name;  // a copy holds the same rows
    }
  }
}

// Blocks of a few MB and more are kept apart from the small ones: a list
// that grows past that size, shrinks below it and grows again, in both its
// row table and its arena, keeps every row at each step.
TEST(LineListTest, LargeListsKeepTheirRowsThroughEveryResize) {
  using Rows = std::vector<std::string>;
  auto add = [](size_t count, LineList* l, Rows* r) {
    for (size_t i = 0; i < count; ++i) {
      r->push_back("row " + std::to_string(r->size()));
      l->AddRow(r->back());
    }
  };
  struct Step {
    const char* name;
    std::function<void(LineList*, Rows*)> change;
  };
  const Step steps[] = {
      {"grow past the large size", [&](LineList* l, Rows* r) { add(700000, l, r); }},
      {"reserve far more", [](LineList* l, Rows*) { l->Reserve(3000000, 64 << 20); }},
      {"grow on", [&](LineList* l, Rows* r) { add(300000, l, r); }},
      {"give back the room", [](LineList* l, Rows*) { l->ShrinkToFit(); }},
      {"delete most, compacting",
       [](LineList* l, Rows* r) {
         for (size_t i = 0; i < 600000; ++i) l->Delete(l->Count() - 1);
         r->resize(r->size() - 600000);
       }},
      {"shrink below the large size",
       [](LineList* l, Rows* r) {
         l->Truncate(1000);
         r->resize(1000);
         l->ShrinkToFit();
       }},
      {"grow past it again", [&](LineList* l, Rows* r) { add(800000, l, r); }},
      {"move", [](LineList* l, Rows*) { *l = LineList(std::move(*l)); }},
      {"copy", [](LineList* l, Rows*) { *l = LineList(*l); }},
  };
  LineList list;
  Rows rows;
  for (const Step& step : steps) {
    step.change(&list, &rows);
    ASSERT_EQ(list, rows) << step.name;
  }
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

// Deleted and replaced rows leave waste in the arena, which is given back
// once it passes half: many deletes and edits in a seeded random order keep
// the rows and their order, and the arena never grows past twice the text.
TEST(LineListTest, CompactionKeepsOrderAndBoundsTheWaste) {
  std::mt19937 random(20261216);
  LineList list;
  std::vector<std::string> rows;
  for (int i = 0; i < 2000; ++i) {
    rows.push_back("row " + std::to_string(i) + std::string(random() % 40, 'x'));
    list.AddRow(rows.back());
  }
  size_t compactions = 0;
  for (int step = 0; step < 5000; ++step) {
    const size_t arena_before = list.ArenaBytes();
    const size_t i = random() % rows.size();
    switch (random() % 4) {
      case 0:
      case 1:
        list.Delete(i);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      case 2: {
        const std::string row(random() % 60, static_cast<char>('a' + step % 26));
        list.Set(i, row);
        rows[i] = row;
        break;
      }
      default:
        list.AddRow(rows[i] + "+");
        rows.push_back(rows[i] + "+");
    }
    if (list.ArenaBytes() < arena_before) ++compactions;
    ASSERT_LE(list.ArenaBytes(), 2 * list.TextBytes() + 64) << step;
    if (rows.empty()) break;
  }
  EXPECT_GT(compactions, 0u);
  EXPECT_EQ(list, rows);
  list.ShrinkToFit();
  EXPECT_EQ(list.ArenaBytes(), list.TextBytes());
  EXPECT_EQ(list, rows);
}

TEST(LineListTest, MovedFromListsAreEmptyAndUsable) {
  LineList a{"one", "two"};
  const uint64_t stamp = a.stamp();
  LineList b = std::move(a);
  EXPECT_EQ(b, (LineList{"one", "two"}));
  EXPECT_TRUE(a.Empty());  // NOLINT(bugprone-use-after-move): defined as empty
  EXPECT_NE(a.stamp(), stamp);
  a.Add("again");
  EXPECT_EQ(a, (LineList{"again"}));
  LineList c{"old"};
  c = std::move(b);
  EXPECT_EQ(c, (LineList{"one", "two"}));
  EXPECT_TRUE(b.Empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(b.TextBytes(), 0u);
  b = c;
  EXPECT_EQ(b, c);
  EXPECT_NE(b.stamp(), c.stamp());  // equal rows, yet not the very same
}

TEST(LineListTest, EqualityIsByRowsNotByStorage) {
  struct Case {
    LineList a, b;
    bool equal;
  };
  LineList edited{"x", "a", "y", "b"};
  edited.Delete(0);
  edited.Delete(1);
  const Case cases[] = {
      {{}, {}, true},
      {{""}, {}, false},
      {{"", ""}, {""}, false},
      {{"ab"}, {"a", "b"}, false},
      {{"a", "b"}, {"a", "b"}, true},
      {{"a", "b"}, {"a", "c"}, false},
      {edited, {"a", "b"}, true},  // rows left among waste
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << ::testing::PrintToString(c.a.ToVector());
    EXPECT_EQ(c.b == c.a, c.equal);
  }
}

TEST(LineListTest, IteratesAsViews) {
  const LineList list{"a", "", "c"};
  std::vector<std::string> seen;
  for (std::string_view row : list) seen.emplace_back(row);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(list.end() - list.begin(), 3);
  EXPECT_EQ(list.begin()[2], "c");
  EXPECT_EQ(list.Last(), "c");
  EXPECT_EQ(std::find(list.begin(), list.end(), "") - list.begin(), 1);
}

TEST(LineListFileTest, PlainTextLineEnds) {
  struct Case {
    std::string bytes;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"\n\n", {"", ""}},
      {"\xcf\xf0\xe8", {"\xcf\xf0\xe8"}},                // Windows-1251 as it is
      {"\xEF\xBB\xBF\xd0\x94\xd0\xb0\n", {"\xc4\xe0"}},  // UTF-8 with a byte-order mark
  };
  for (const Case& c : cases) {
    LineList rows{"old"};
    ASSERT_TRUE(DecodeLineList(c.bytes, &rows)) << c.bytes;
    EXPECT_EQ(rows, c.rows) << c.bytes;
  }
}

TEST(LineListFileTest, RtfAfterAByteOrderMarkOrBlankLinesIsRtf) {
  struct Case {
    std::string bytes;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF{\\rtf1 a\\par b}", {"a", "b"}},
      {"\r\n\r\n{\\rtf1 a\\par b}", {"a", "b"}},
      {"\n \t{\\rtf1 \\'cf}", {"\xcf"}},
      {"\xEF\xBB\xBF\r\n{\\rtf1 a}", {"a"}},
      // What the rich-text control leaves after the document's end.
      {std::string("\xEF\xBB\xBF{\\rtf1 a}") + '\0', {"a"}},
      // Not RTF: text before the document, or nothing after the blank lines.
      {"x\r\n{\\rtf1 a}", {"x", "{\\rtf1 a}"}},
      {"\xEF\xBB\xBF\r\n\r\n", {"", ""}},
  };
  for (const Case& c : cases) {
    LineList rows{"old"};
    ASSERT_TRUE(DecodeLineList(c.bytes, &rows)) << c.bytes;
    EXPECT_EQ(rows, c.rows) << c.bytes;
  }
}

TEST(LineListFileTest, NulByteIsNeitherRtfNorText) {
  LineList rows{"kept"};
  EXPECT_FALSE(DecodeLineList(std::string("a\0b", 3), &rows));
  EXPECT_EQ(rows, std::vector<std::string>{"kept"});
}

// A text whose loading would lose a character or a byte is refused whole,
// with the line that holds the first such and what it is.
TEST(LineListFileTest, TextThatCannotBeRowsSaysWhereAndWhy) {
  using Cause = Unreadable::Cause;
  const struct {
    std::string bytes;
    Cause cause;
    size_t line;
    char32_t character;
  } cases[] = {
      {std::string("a\0b", 3), Cause::kNulByte, 1, 0},
      {std::string("one\r\ntwo\rthree\nfo") + '\0' + "ur", Cause::kNulByte, 4, 0},
      {std::string("ok\r\n\r\n\0", 7), Cause::kNulByte, 3, 0},
      {std::string("Caf\xC3\xA9\n\0", 7), Cause::kNulByte, 2, 0},  // no text at all
      {"Café crème 😀", Cause::kNotInCp1251, 1, 0xE9},
      {"При\r\nCafé\r\n", Cause::kNotInCp1251, 2, 0xE9},
      {"П\r\n\n😀", Cause::kNotInCp1251, 3, 0x1F600},
      {"\xEF\xBB\xBFx\r\ny\rΩ", Cause::kNotInCp1251, 3, 0x3A9},
      // A byte-order mark anywhere but at the start is a character.
      {"П \xEF\xBB\xBF", Cause::kNotInCp1251, 1, 0xFEFF},
      {"\r\n\xEF\xBB\xBF", Cause::kNotInCp1251, 2, 0xFEFF},
  };
  for (const auto& c : cases) {
    LineList rows{"kept"};
    Unreadable why;
    EXPECT_FALSE(DecodeLineList(c.bytes, &rows, &why)) << c.bytes;
    EXPECT_EQ(rows, std::vector<std::string>{"kept"}) << c.bytes;
    EXPECT_EQ(why.cause, c.cause) << c.bytes;
    EXPECT_EQ(why.line, c.line) << c.bytes;
    EXPECT_EQ(why.character, c.character) << c.bytes;
    EXPECT_FALSE(DecodeLineList(c.bytes, &rows)) << c.bytes;  // and without asking why
  }
  EXPECT_EQ((Unreadable{Cause::kNulByte, 4, 0}).Describe(), "line 4: a NUL byte");
  EXPECT_EQ((Unreadable{Cause::kNotInCp1251, 2, 0x1F600}).Describe(),
            "line 2: U+1F600, a character Windows-1251 lacks");
  EXPECT_EQ((Unreadable{Cause::kNotInCp1251, 1, 0xE9}).Describe(),
            "line 1: U+00E9, a character Windows-1251 lacks");
}

TEST(LineListFileTest, Utf8TextThatWindows1251HoldsLoads) {
  struct Case {
    std::string bytes;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"Привет,\r\n«ёлки» — №5", {W("Привет,"), W("«ёлки» — №5")}},
      {"\xC2\x98", {"\x98"}},  // the code page's one unassigned byte
      // Not UTF-8: Windows-1251 bytes, every one of them a character.
      {"Caf\xE9 \xC3", {"Caf\xE9 \xC3"}},
  };
  for (const Case& c : cases) {
    LineList rows{"old"};
    Unreadable why;
    ASSERT_TRUE(DecodeLineList(c.bytes, &rows, &why)) << c.bytes;
    EXPECT_EQ(rows, c.rows) << c.bytes;
  }
}

// Text from outside that is mostly UTF-8 but holds a stray byte (a Latin-1
// "é" pasted in) is refused, saying where; taken as Windows-1251 whole, every
// letter of it would become two wrong ones. Windows-1251 Russian text reads
// as stray bytes nearly throughout, and loads as it always has.
TEST(LineListFileTest, OutsideTextMostlyUtf8WithAStrayByteIsRefused) {
  const std::string utf8_text = "Привет!\nКак дела?\n";
  const struct {
    const char* name;
    std::string bytes;
    size_t line;    // 0: loads, as Windows-1251 when not UTF-8
    size_t offset;  // of the stray byte in the file
  } cases[] = {
      {"a Latin-1 letter", utf8_text + "Caf\xE9 au lait\n", 3, 34},
      {"after a byte-order mark", "\xEF\xBB\xBF\xE9" + utf8_text, 1, 3},
      {"a sequence cut short at the end", utf8_text + "\xD0", 3, 31},
      {"as many stray bytes as characters", "\xE9\xE9\xE9\xD0\x9F\xD1\x80\xD0\xB8", 1, 0},
      {"Windows-1251", W("Привет!\nКак дела?\n"), 0, 0},
      // Capitals before "…" or "»" happen to pair into UTF-8.
      {"Windows-1251 shouting", W("ПРИВЕТ… НЕТ», а потом?"), 0, 0},
      {"more stray bytes than characters", "\xE9\xE9\xE9\xD0\x9F\xD1\x80", 0, 0},
      {"UTF-8 throughout", utf8_text, 0, 0},
  };
  for (const auto& c : cases) {
    LineList own;
    EXPECT_TRUE(DecodeLineList(c.bytes, &own)) << c.name;  // the program's files: as ever
    LineList rows{"kept"};
    Unreadable why;
    const bool loaded = DecodeLineList(c.bytes, &rows, &why, TextOrigin::kOutside);
    EXPECT_EQ(loaded, c.line == 0) << c.name;
    if (loaded) {
      EXPECT_EQ(rows, own) << c.name;
      continue;
    }
    EXPECT_EQ(rows, std::vector<std::string>{"kept"}) << c.name;
    EXPECT_EQ(why.cause, Unreadable::Cause::kBrokenUtf8) << c.name;
    EXPECT_EQ(why.line, c.line) << c.name;
    EXPECT_EQ(why.offset, c.offset) << c.name;
  }
  Unreadable stray{Unreadable::Cause::kBrokenUtf8, 3, 0xE9};
  stray.offset = 30;
  EXPECT_EQ(stray.Describe(),
            "line 3: byte 0xE9 at offset 30 is not UTF-8, as the text around it is");
}

TEST(LineListFileTest, PlainTextRoundTrip) {
  const LineList rows{"", "x", "\xff\xc0 ^;", ""};
  std::string bytes;
  EncodePlainText(rows, &bytes);
  EXPECT_EQ(bytes, "\r\nx\r\n\xff\xc0 ^;\r\n\r\n");
  LineList back;
  ASSERT_TRUE(DecodeLineList(bytes, &back));
  EXPECT_EQ(back, rows);
}

// A list assigned again keeps its blocks when they fit: whatever sizes come
// in turn, it holds exactly the rows it was given, and a row added after
// lands at its end.
TEST(LineListTest, AssignedAgainAndAgainItHoldsExactlyTheRowsGiven) {
  const auto list_of = [](size_t rows, size_t width) {
    LineList list;
    for (size_t i = 0; i < rows; ++i) list.AddRow(std::string(width, 'a' + i % 26));
    return list;
  };
  const LineList sources[] = {list_of(1000, 30), list_of(900, 30),  list_of(10, 3),
                              list_of(0, 0),     list_of(1000, 31), list_of(400, 60)};
  LineList target;
  for (const LineList& source : sources) {
    target = source;
    ASSERT_EQ(target, source);
    target.AddRow("end");
    EXPECT_EQ(target[target.Count() - 1], "end");
    EXPECT_EQ(target.Count(), source.Count() + 1);
  }
}

}  // namespace
}  // namespace besedka
