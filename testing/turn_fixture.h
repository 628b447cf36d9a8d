// A reply engine on an in-memory disk with a fake clock, for the turn tests.
#ifndef BESEDKA_TESTING_TURN_FIXTURE_H_
#define BESEDKA_TESTING_TURN_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/data_files.h"
#include "engine/reply_engine.h"
#include "engine/word_lists.h"
#include "testing/certain_answers.h"
#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/text.h"

namespace besedka {

class TurnTest : public ::testing::Test {
 protected:
  TurnTest() : engine_(&disk_, &clock_, &random_) { PutCertainAnswers(&disk_, {"Заголовок"}); }

  // One turn as the conversation runs it: the engine's part, then both
  // copies of the previous reply take the reply. UTF-8 in, Windows-1251 out.
  std::string Send(std::string_view text, std::string_view comparison_line = "") {
    std::string formatted = engine_.Answer(W(text), W(comparison_line), abuse_list_, &state_);
    state_.previous_reply_raw = state_.current_reply;
    state_.previous_reply_upper = state_.current_reply;
    return formatted;
  }

  // The state after a turn that replied `reply` (UTF-8).
  void SetPreviousReply(std::string_view reply) {
    state_.current_reply = state_.previous_reply_raw = state_.previous_reply_upper = W(reply);
  }

  void Put(const char* path, const std::vector<std::string_view>& rows) {
    disk_.Put(path, Rows(rows));
  }
  LineList File(const char* path) const { return disk_.Get(path); }
  bool AnySave() {
    for (const std::string& entry : disk_.log()) {
      if (entry.rfind("save ", 0) == 0) return true;
    }
    return false;
  }

  MemoryDisk disk_;
  FakeClock clock_;
  Random random_;
  ReplyEngine engine_;
  TurnState state_;
  LineList abuse_list_ = BuiltInAbuseList();
};

}  // namespace besedka

#endif  // BESEDKA_TESTING_TURN_FIXTURE_H_
