// Helpers shared by the conversation tests and those above them: a conversation on an in-memory
// disk holding a small data folder.
#ifndef BESEDKA_TESTING_CONVERSATION_FIXTURE_H_
#define BESEDKA_TESTING_CONVERSATION_FIXTURE_H_

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "conversation/conversation.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/file_error.h"
#include "platform/random.h"
#include "testing/certain_answers.h"
#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/text.h"

namespace besedka {

// The fixture's colours of the user's and the computer's lines.
inline constexpr Rgb kUser = 0x222222;
inline constexpr Rgb kCpu = 0x333333;

inline std::vector<ViewLine> ViewOf(Conversation& conversation) {
  std::vector<ViewLine> lines;
  for (size_t i = 0; i < conversation.view().Count(); ++i) {
    lines.push_back(conversation.view().Line(i));
  }
  return lines;
}

// The message of the FileError `command` throws, or "(no error)".
inline std::string FileErrorOf(const std::function<void()>& command) {
  try {
    command();
  } catch (const FileError& error) {
    return error.what();
  }
  return "(no error)";
}

// A data folder whose every answer is certain: each reply file and pool holds
// one row, and the knowledge base answers "привет!" and "как дела?".
class ConversationFixture {
 public:
  ConversationFixture() : conversation(&disk, &clock, &random) {
    PutCertainAnswers(&disk,
                      {"База знаний", "ПРИВЕТ!^Здравствуйте!;", "КАК ДЕЛА?^Спасибо, хорошо.;"});
    conversation.colours() = Colours{0x111111, 0x222222, 0x333333};
    // Between draws of the idle threshold the clock moves on by itself.
    conversation.set_clock_waiter([this] { clock.Advance(1); });
  }

  // One tick of the 1000 ms timer, a second after the last.
  bool Tick() {
    clock.Advance(1000);
    return conversation.IdleTick();
  }

  // Ticks until a remark comes; returns how many ticks that took (0 when
  // none came within `limit`).
  int TicksUntilRemark(int limit = 200) {
    for (int tick = 1; tick <= limit; ++tick) {
      if (Tick()) return tick;
    }
    return 0;
  }

  MemoryDisk disk;
  FakeClock clock;
  Random random;
  Conversation conversation;
};

}  // namespace besedka

#endif  // BESEDKA_TESTING_CONVERSATION_FIXTURE_H_
