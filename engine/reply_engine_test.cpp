#include "engine/reply_engine.h"

#include <gtest/gtest.h>

#include "platform/memory_disk.h"

namespace besedka {
namespace {

TEST(ReplyEngineTest, Builds) {
  MemoryDisk disk;
  FakeClock clock;
  Random random;
  ReplyEngine engine(&disk, &clock, &random);
  TurnState state;
  engine.Answer("x", "", LineList{}, &state);
  EXPECT_EQ(state.current_input, "x");
}

}  // namespace
}  // namespace besedka
