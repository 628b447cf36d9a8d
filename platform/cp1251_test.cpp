/*
 * Checks the code page mapping in both directions, then how the UTF-8 side treats refused
 * characters, malformed bytes and the byte-order mark. Windows-1251 text is spelt in hex escapes,
 * while UTF-8 text is mostly written directly.
 */
#include "platform/cp1251.h"

#include <gtest/gtest.h>

namespace besedka {
namespace {

TEST(Cp1251Test, EveryByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = Cp1251ToUnicode(static_cast<unsigned char>(b));
    const auto back = UnicodeToCp1251(cp);
    // Fatal, because the next line reads the value.
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(one)).text, one) << b;
  }
}

TEST(Cp1251Test, KnownLetters) {
  EXPECT_EQ(Cp1251ToUnicode(0xC0), U'А');
  EXPECT_EQ(Cp1251ToUnicode(0xFF), U'я');
  EXPECT_EQ(Cp1251ToUnicode(0xA8), U'Ё');
  EXPECT_EQ(Cp1251ToUnicode(0xB8), U'ё');
  EXPECT_EQ(Cp1251ToUnicode(0xB9), U'№');
  EXPECT_EQ(Cp1251ToUnicode(0x98), char32_t{0x98});
  EXPECT_EQ(Cp1251ToUtf8("\xcf\xf0\xe8\xe2\xe5\xf2"), "Привет");
}

TEST(Cp1251Test, RefusesWhatTheCodePageCannotHold) {
  const Utf8Conversion c = Utf8ToCp1251("Да 日本 €");
  EXPECT_FALSE(c.ok());
  EXPECT_EQ(c.rejected, (std::vector<char32_t>{U'日', U'本'}));
  // Each refused character leaves one '?', however many bytes it had; the euro sign is in the
  // page, at 0x88.
  EXPECT_EQ(c.text, "\xc4\xe0 ?? \x88");
  EXPECT_EQ(c.first_rejected_at, 5u);  // in bytes of the input, after "Да "
  // Only a leading mark is dropped: the second is U+FEFF, refused at 3 + 1. The literal is split
  // so that "a" does not join the hex escape.
  EXPECT_EQ(Utf8ToCp1251("\xEF\xBB\xBF"
                         "a\xEF\xBB\xBF")
                .first_rejected_at,
            4u);  // mark counted
}

TEST(Cp1251Test, FlagsInvalidUtf8AndDropsTheByteOrderMark) {
  EXPECT_TRUE(Utf8ToCp1251("\xff\xfe").invalid_utf8);
  EXPECT_TRUE(Utf8ToCp1251("\xc0\x80").invalid_utf8);  // overlong NUL
  EXPECT_EQ(Utf8ToCp1251("\xEF\xBB\xBFok").text, "ok");
}

TEST(Cp1251Test, LooksLikeUtf8NeedsAMultiByteSequence) {
  EXPECT_FALSE(LooksLikeUtf8("plain ascii"));
  EXPECT_TRUE(LooksLikeUtf8("Привет"));
  EXPECT_FALSE(LooksLikeUtf8("\xcf\xf0\xe8"));  // Windows-1251 bytes
}

}  // namespace
}  // namespace besedka
