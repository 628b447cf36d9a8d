#include "conversation/error_report.h"

#include "platform/file_error.h"

namespace besedka {

std::string WithFullStop(const std::string& message) { return message + "."; }

bool RunCommand(ErrorSink* sink, const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const FileError& error) {
    sink->ReportFileError(error);
    return false;
  }
}

bool FailureLatch::Run(ErrorSink* sink, const std::function<void()>& handler) {
  try {
    handler();
    failing_ = false;
    return true;
  } catch (const FileError& error) {
    // Marked before reporting: the window's error box is modal, and a tick
    // that comes while it is open must find the run already reported.
    const bool first = !failing_;
    failing_ = true;
    if (first) sink->ReportFileError(error);
    return false;
  }
}

}  // namespace besedka
