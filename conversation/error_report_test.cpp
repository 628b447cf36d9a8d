/*
 * Drives both handler wrappers with lambdas that throw or run to their end, and reads what reached
 * a recording sink. The sink keeps each message as the error worded it, so the added full stop is
 * checked apart from the report.
 */
#include "conversation/error_report.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/file_error.h"
#include "testing/recording_error_sink.h"

namespace besedka {
namespace {

TEST(RunCommandTest, FileErrorEndsTheHandlerAndIsReported) {
  RecordingErrorSink sink;
  int steps = 0;
  // The count is raised before the throw, so it shows that work done ahead of a failure stays: 1
  // after this call, 2 after the next.
  EXPECT_FALSE(RunCommand(&sink, [&] {
    ++steps;
    throw FileError::CannotOpen("Base\\Words.Dat");
  }));
  EXPECT_TRUE(RunCommand(&sink, [&] { ++steps; }));
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(sink.messages, std::vector<std::string>{"Cannot open file Base\\Words.Dat"});
  EXPECT_EQ(WithFullStop(sink.messages[0]), "Cannot open file Base\\Words.Dat.");
  // A fault that is no file error is not swallowed.
  EXPECT_THROW(RunCommand(&sink, [] { throw std::logic_error("bug"); }), std::logic_error);
}

TEST(FailureLatchTest, ReportsTheFirstFailureOfEachRun) {
  RecordingErrorSink sink;
  FailureLatch latch;
  // The returned handler throws when it is run, not when it is made.
  auto fail = [](const char* path) { return [path] { throw FileError::CannotOpen(path); }; };
  EXPECT_FALSE(latch.Run(&sink, fail("a")));
  EXPECT_FALSE(latch.Run(&sink, fail("b")));  // same run: silent
  EXPECT_TRUE(latch.Run(&sink, [] {}));       // a success ends the run
  EXPECT_FALSE(latch.Run(&sink, fail("c")));
  EXPECT_FALSE(latch.Run(&sink, fail("d")));
  latch.Reset();  // the timer was switched off
  EXPECT_FALSE(latch.Run(&sink, fail("e")));
  EXPECT_EQ(sink.messages, (std::vector<std::string>{"Cannot open file a", "Cannot open file c",
                                                     "Cannot open file e"}));
}

}  // namespace
}  // namespace besedka
