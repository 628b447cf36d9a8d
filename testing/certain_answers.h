// A data folder in memory whose every answer is certain: each reply file and
// pool holds one row, so a test knows what the computer will say.
#ifndef BESEDKA_TESTING_CERTAIN_ANSWERS_H_
#define BESEDKA_TESTING_CERTAIN_ANSWERS_H_

#include <string_view>
#include <vector>

#include "engine/data_files.h"
#include "testing/fake_clock.h"
#include "testing/memory_disk.h"
#include "testing/recording_error_sink.h"
#include "testing/text.h"

namespace besedka {

// Puts the eight data files into `disk`: the knowledge base and the log with
// the given rows (UTF-8), every other file with its one row.
inline void PutCertainAnswers(MemoryDisk* disk, const std::vector<std::string_view>& knowledge,
                              const std::vector<std::string_view>& log = {}) {
  disk->Put(kKnowledgeBaseFile, Rows(knowledge));
  disk->Put(kQuestionPoolFile, Rows({"Что вы имеете в виду?"}));
  disk->Put(kStatementPoolFile, Rows({"Понимаю."}));
  disk->Put(kRepeatRepliesFile, Rows({"Вы это уже говорили."}));
  disk->Put(kAbuseRepliesFile, Rows({"Давайте без грубостей."}));
  disk->Put(kLongPhraseRepliesFile, Rows({"Слишком длинно."}));
  disk->Put(kRemarkFile, Rows({"Вы здесь?"}));
  disk->Put(kConversationLogFile, Rows(log));
}

// The folder above with what a front-end needs besides: a clock that stands
// still and a sink that records errors. Its knowledge base answers
// "привет"; its log holds one old entry.
struct CertainAnswersFolder {
  CertainAnswersFolder() {
    PutCertainAnswers(&disk, {"База", "ПРИВЕТ^Здравствуйте!;"}, {"старая запись"});
    clock.Set(40'000'000);  // 11:06:40 UTC
  }
  MemoryDisk disk;
  FakeClock clock;
  RecordingErrorSink errors;
};

}  // namespace besedka

#endif  // BESEDKA_TESTING_CERTAIN_ANSWERS_H_
