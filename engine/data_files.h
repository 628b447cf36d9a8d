// The data files of the reply engine, named as the program names them
// (relative to the working directory, Windows separators, any letter case).
#ifndef BESEDKA_ENGINE_DATA_FILES_H_
#define BESEDKA_ENGINE_DATA_FILES_H_

namespace besedka {

inline constexpr char kKnowledgeBaseFile[] = "Base\\Words.Dat";
inline constexpr char kQuestionPoolFile[] = "Base\\W1.Dat";
inline constexpr char kStatementPoolFile[] = "Base\\W2.Dat";
inline constexpr char kRepeatRepliesFile[] = "Base\\Povtor.Dat";
inline constexpr char kAbuseRepliesFile[] = "Base\\X.Dat";
inline constexpr char kLongPhraseRepliesFile[] = "Base\\BigString.Dat";

}  // namespace besedka

#endif  // BESEDKA_ENGINE_DATA_FILES_H_
