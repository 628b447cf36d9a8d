// An error sink for tests: it keeps every message it is given.
#ifndef BESEDKA_TESTING_RECORDING_ERROR_SINK_H_
#define BESEDKA_TESTING_RECORDING_ERROR_SINK_H_

#include <string>
#include <vector>

#include "conversation/error_report.h"

namespace besedka {

// A sink that keeps what it receives, for tests.
class RecordingErrorSink : public ErrorSink {
 public:
  void Report(const std::string& message_cp1251) override { messages.push_back(message_cp1251); }
  std::vector<std::string> messages;
};

}  // namespace besedka

#endif  // BESEDKA_TESTING_RECORDING_ERROR_SINK_H_
