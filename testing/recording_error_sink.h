// An error sink for tests: it keeps every message it is given.
#ifndef BESEDKA_TESTING_RECORDING_ERROR_SINK_H_
#define BESEDKA_TESTING_RECORDING_ERROR_SINK_H_

#include <functional>
#include <string>
#include <vector>

#include "conversation/error_report.h"

namespace besedka {

// A sink that keeps what it receives, for tests.
class RecordingErrorSink : public ErrorSink {
 public:
  void Report(const std::string& message_cp1251) override {
    messages.push_back(message_cp1251);
    if (while_open) while_open();
  }
  std::vector<std::string> messages;
  // Runs while a message is being reported, as events do while the
  // window's error box is open.
  std::function<void()> while_open;
};

}  // namespace besedka

#endif  // BESEDKA_TESTING_RECORDING_ERROR_SINK_H_
