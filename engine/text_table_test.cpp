#include "engine/text_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace besedka {
namespace {

// Rows and phrases come from outside. Texts that an unkeyed hash sends to one bucket can be found
// by anybody, offline, and planted in a file: the keyed hash must not keep them together.
TEST(TextTableHashTest, TextsThatCollideUnkeyedDoNotCollideKeyed) {
  constexpr uint64_t kBucketBits = (1u << 24) - 1;
  std::unordered_map<uint64_t, std::string> seen;
  std::vector<std::pair<std::string, std::string>> colliding;
  for (int i = 0; colliding.size() < 8 && i < 200000; ++i) {
    std::string text = "фраза " + std::to_string(i);
    const uint64_t bucket = std::hash<std::string_view>{}(text)&kBucketBits;
    auto [at, fresh] = seen.emplace(bucket, text);
    if (!fresh) colliding.emplace_back(at->second, std::move(text));
  }
  ASSERT_EQ(colliding.size(), 8u);
  int still = 0;
  for (const auto& [a, b] : colliding) {
    EXPECT_EQ(TextTable::Hash(a), TextTable::Hash(a));
    still += (TextTable::Hash(a) & kBucketBits) == (TextTable::Hash(b) & kBucketBits);
  }
  // By chance two of eight pairs would share a bucket once in 10^12 runs.
  EXPECT_LT(still, 2);
}

TEST(TextTableHashTest, EveryByteAndTheLengthCount) {
  const std::string texts[] = {"",        std::string(1, '\0'), std::string(2, '\0'), "a",
                               "b",       "abcdefgh",           "abcdefgi",           "abcdefghi",
                               "Abcdefgh"};
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      if (a == b) continue;
      EXPECT_NE(TextTable::Hash(a), TextTable::Hash(b)) << a.size() << " " << b.size();
    }
  }
}

}  // namespace
}  // namespace besedka
