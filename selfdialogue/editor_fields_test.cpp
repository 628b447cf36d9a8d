#include "selfdialogue/editor_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/fake_clock.h"

namespace besedka {
namespace {

TEST(IntervalFieldTest, TextReadsAsAWholeNumberWithinTheRange) {
  struct Case {
    std::string text;
    int value;             // what an automatic turn reads
    std::string on_leave;  // what the field holds once the focus leaves it
  };
  const Case cases[] = {
      {"1000", 1000, "1000"},
      {"1", 1, "1"},
      {"60000", 60000, "60000"},
      {"", 1, ""},  // empty stays empty: it reads as 1, within the range
      {"-", 1, "-"},
      {"abc", 1, "abc"},
      {"12a", 1, "12a"},
      {" 250 ", 250, " 250 "},
      {"+7", 7, "+7"},
      {"0", 1, "1"},
      {"-5", 1, "1"},
      {"60001", 60000, "60000"},
      {"99999999999999999999999999", 60000, "60000"},
      {"-99999999999999999999999999", 1, "1"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("text \"" + test.text + "\"");
    EXPECT_EQ(ReadIntervalField(test.text), test.value);
    EXPECT_EQ(ClampIntervalText(test.text), test.on_leave);
  }
}

TEST(FocusTimerTest, BothFieldsGetTheFocusAboutEquallyOftenFromTheTimeOfDay) {
  FakeClock clock;
  Random random(12345);
  int path = 0;
  constexpr int kTicks = 6000;
  for (int tick = 0; tick < kTicks; ++tick) {
    clock.Set(static_cast<uint32_t>(tick) * 2000u + 17u);
    if (PickFocusField(&clock, &random) == EditorField::kPath) ++path;
  }
  EXPECT_GT(path, kTicks * 45 / 100);
  EXPECT_LT(path, kTicks * 55 / 100);

  // The generator is reseeded: the same moment always picks the same field.
  clock.Set(4242);
  const EditorField first = PickFocusField(&clock, &random);
  random.Draw(100);
  EXPECT_EQ(PickFocusField(&clock, &random), first);
}

}  // namespace
}  // namespace besedka
