// The program's data files, each named once. The program names a file by its
// path relative to the working directory, in Windows form ("Base\Words.Dat",
// matched in any letter case); the data tool and tests name it inside Base/
// ("Words.Dat"), which FileNameOf derives from the same spelling. The
// exchange file of the Cpu\Cpu mode lies beside Base/, in the folder D.
#ifndef BESEDKA_ENGINE_DATA_FILES_H_
#define BESEDKA_ENGINE_DATA_FILES_H_

#include <array>
#include <string_view>

namespace besedka {

inline constexpr char kKnowledgeBaseFile[] = "Base\\Words.Dat";
inline constexpr char kQuestionPoolFile[] = "Base\\W1.Dat";
inline constexpr char kStatementPoolFile[] = "Base\\W2.Dat";
inline constexpr char kRepeatRepliesFile[] = "Base\\Povtor.Dat";
inline constexpr char kAbuseRepliesFile[] = "Base\\X.Dat";
inline constexpr char kLongPhraseRepliesFile[] = "Base\\BigString.Dat";
inline constexpr char kRemarkFile[] = "Base\\Pause.Dat";
inline constexpr char kConversationLogFile[] = "Base\\Log.Tavrin";

// The name inside Base/ of a data file's program path.
constexpr std::string_view FileNameOf(std::string_view program_path) {
  return program_path.substr(program_path.rfind('\\') + 1);
}

// All eight, in the order the data tool lists and backs them up.
inline constexpr std::array<std::string_view, 8> kDataFiles = {
    kKnowledgeBaseFile, kQuestionPoolFile,      kStatementPoolFile, kRepeatRepliesFile,
    kAbuseRepliesFile,  kLongPhraseRepliesFile, kRemarkFile,        kConversationLogFile,
};

// The same eight by their names inside Base/.
inline constexpr std::array<std::string_view, 8> kDataFileNames = [] {
  std::array<std::string_view, 8> names;
  for (size_t i = 0; i < names.size(); ++i) names[i] = FileNameOf(kDataFiles[i]);
  return names;
}();

inline constexpr std::string_view kKnowledgeBaseName = FileNameOf(kKnowledgeBaseFile);
inline constexpr std::string_view kQuestionPoolName = FileNameOf(kQuestionPoolFile);
inline constexpr std::string_view kStatementPoolName = FileNameOf(kStatementPoolFile);
inline constexpr std::string_view kRemarkName = FileNameOf(kRemarkFile);
inline constexpr std::string_view kConversationLogName = FileNameOf(kConversationLogFile);

// The exchange file: every automatic turn of the Cpu\Cpu mode reads its input
// here, and the editor's path field sends replies here until changed. Its
// drive letter is the folder D of the working folder.
inline constexpr char kExchangeFile[] = "D:\\Txt.Dat";

// The exchange file as a Unix user types it, relative to the data folder
// ("D/Txt.Dat"): the drive's colon dropped, every "\\" made "/".
inline constexpr auto kExchangeFileUnixSpelling = [] {
  std::array<char, sizeof kExchangeFile - 1> spelt{};
  size_t length = 0;
  for (size_t i = 0; i + 1 < sizeof kExchangeFile; ++i) {
    if (i == 1 && kExchangeFile[i] == ':') continue;
    spelt[length++] = kExchangeFile[i] == '\\' ? '/' : kExchangeFile[i];
  }
  return spelt;
}();
inline constexpr std::string_view kExchangeFileUnix(kExchangeFileUnixSpelling.data());

}  // namespace besedka

#endif  // BESEDKA_ENGINE_DATA_FILES_H_
