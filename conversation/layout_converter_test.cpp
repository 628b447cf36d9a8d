#include "conversation/layout_converter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/cp1251.h"

namespace besedka {
namespace {

// Written as characters rather than bytes, so that a wrong byte in the
// converter's own table cannot be copied here unnoticed.
struct Key {
  char typed;
  const char* becomes_utf8;
};

constexpr Key kKeys[] = {
    {'`', "ё"},  {'~', "Ё"}, {'q', "й"}, {'Q', "Й"}, {'w', "ц"}, {'W', "Ц"}, {'e', "у"}, {'E', "У"},
    {'r', "к"},  {'R', "К"}, {'t', "е"}, {'T', "Е"}, {'y', "н"}, {'Y', "Н"}, {'u', "г"}, {'U', "Г"},
    {'i', "ш"},  {'I', "Ш"}, {'o', "щ"}, {'O', "Щ"}, {'p', "з"}, {'P', "З"}, {'[', "х"}, {'{', "Х"},
    {']', "ъ"},  {'}', "Ъ"}, {'a', "ф"}, {'A', "Ф"}, {'s', "ы"}, {'S', "Ы"}, {'d', "в"}, {'D', "В"},
    {'f', "а"},  {'F', "А"}, {'g', "п"}, {'G', "П"}, {'h', "р"}, {'H', "Р"}, {'j', "о"}, {'J', "О"},
    {'k', "л"},  {'K', "Л"}, {'l', "д"}, {'L', "Д"}, {';', "ж"}, {':', "Ж"}, {'"', "э"}, {'z', "я"},
    {'Z', "Я"},  {'x', "ч"}, {'X', "Ч"}, {'c', "с"}, {'C', "С"}, {'v', "м"}, {'V', "М"}, {'b', "и"},
    {'B', "И"},  {'n', "т"}, {'N', "Т"}, {'m', "ь"}, {'M', "Ь"}, {'<', "б"}, {'>', "ю"}, {'/', "."},
    {'@', "\""}, {'#', "№"}, {'$', ";"}, {'^', ":"}, {'&', "?"}, {'|', "/"},
};

std::string Cp(const char* utf8) {
  Utf8Conversion c = Utf8ToCp1251(utf8);
  EXPECT_TRUE(c.ok()) << utf8;
  return c.text;
}

std::string Utf8(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

TEST(LayoutConverterTest, EveryKeyOfTheTable) {
  ASSERT_EQ(std::size(kKeys), 70u);
  for (const Key& key : kKeys) {
    EXPECT_EQ(Utf8(ConvertLayout(std::string(1, key.typed))), key.becomes_utf8)
        << "typed " << key.typed;
  }
  // The exported table holds the same 70 keys, each typed byte once.
  std::set<unsigned char> typed;
  for (const LayoutPair& pair : LayoutTable()) typed.insert(pair.typed);
  EXPECT_EQ(typed.size(), 70u);
  for (const Key& key : kKeys) EXPECT_TRUE(typed.count(static_cast<unsigned char>(key.typed)));
}

TEST(LayoutConverterTest, EveryOtherByteIsLeftAlone) {
  std::set<unsigned char> typed;
  for (const Key& key : kKeys) typed.insert(static_cast<unsigned char>(key.typed));
  int left_alone = 0;
  for (int b = 0; b < 256; ++b) {
    if (typed.count(static_cast<unsigned char>(b))) continue;
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(ConvertLayout(one), one) << "byte " << b;
    ++left_alone;
  }
  EXPECT_EQ(left_alone, 256 - 70);
  // The ones a user meets: blank, digits, the punctuation the table has no key for.
  const std::string plain = " 0123456789!%'()*+,-.=?_\\";
  EXPECT_EQ(ConvertLayout(plain), plain);
}

TEST(LayoutConverterTest, Phrases) {
  struct Case {
    const char* typed_utf8;
    const char* expected_utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"ghbdtn", "привет"},
      {"Ghbdtn", "Привет"},
      {"Ghbdtn? rfr ltkf&", "Привет? как дела?"},
      {"Уже по-русски, ёжик!", "Уже по-русски, ёжик!"},
      {"Ghbdtn, мир 2024", "Привет, мир 2024"},
      {"\"<>", "эбю"},  // the lower-case letters, never Э Б Ю
      {"@#$^&/|", "\"№;:?./"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(ConvertLayout(Cp(c.typed_utf8))), c.expected_utf8) << c.typed_utf8;
  }
}

TEST(LayoutConverterTest, ConvertingTwiceConvertsWhatTheFirstPassMade) {
  // One pass never chains: $ gives ; (not ж), | gives / (not .).
  const std::string once = ConvertLayout("$^@|/");
  EXPECT_EQ(Utf8(once), ";:\"/.");
  // A second click takes what the first produced as typed text.
  EXPECT_EQ(Utf8(ConvertLayout(once)), "жЖэ..");
  // Text already converted to letters stays as it is.
  const std::string word = ConvertLayout("ghbdtn");
  EXPECT_EQ(ConvertLayout(word), word);
}

TEST(LayoutConverterTest, KeepsLengthAndEmbeddedNul) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  const std::string out = ConvertLayout(bytes);
  ASSERT_EQ(out.size(), bytes.size());
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(out.substr(0x80), bytes.substr(0x80));
}

}  // namespace
}  // namespace besedka
