/*
 * Checks ComparisonLine at zero, one and two lines; after "a" and "b" it gives "a", at index 0.
 */
#include "shell/conversation.h"

#include <gtest/gtest.h>

namespace besedka {
namespace {

TEST(DialogueViewTest, ComparisonLineIsTwoBeforeTheEnd) {
  DialogueView view;
  EXPECT_EQ(view.ComparisonLine(), "");
  view.Append("a", kBlack);
  EXPECT_EQ(view.ComparisonLine(), "");
  view.Append("b", kBlack);
  EXPECT_EQ(view.ComparisonLine(), "a");
}

}  // namespace
}  // namespace besedka
