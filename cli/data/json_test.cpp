// export and import --json: the knowledge base as JSON lines and back.
#include "cli/data/data_care_fixture.h"

namespace besedka {
namespace {

// Rows of every kind: well formed, without answers, breaking the form, and
// well formed but not expressible as a question and answers.
const std::vector<std::string> kRows = {
    "Беседка: заголовок^не вопрос;",
    "ПРИВЕТ!^Привет!;Здравствуйте!;",
    "ЧТО?^",
    "КАВЫЧКИ \"\\ {}^«Ёлка» — № 5;",
    "БЕЗ КРЫШКИ",
    "ВОПРОС.^Ответ",
    "ПУСТО.^;Да.;",
    "А; Б?^В.;",
    "Q^a^b;",
};

class JsonTest : public DataCareTest {
 protected:
  void SetUp() override {
    DataCareTest::SetUp();
    Put("Base/Words.Dat", kRows);
  }
};

TEST_F(JsonTest, ExportThenImportGivesTheSameFileByteForByte) {
  const Result exported = Data({"export", "--json"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out,
            "{\"header\":\"Беседка: заголовок^не вопрос;\"}\n"
            "{\"question\":\"ПРИВЕТ!\",\"answers\":[\"Привет!\",\"Здравствуйте!\"]}\n"
            "{\"question\":\"ЧТО?\",\"answers\":[]}\n"
            "{\"question\":\"КАВЫЧКИ \\\"\\\\ {}\",\"answers\":[\"«Ёлка» — № 5\"]}\n"
            "{\"row\":\"БЕЗ КРЫШКИ\"}\n"
            "{\"row\":\"ВОПРОС.^Ответ\"}\n"
            "{\"row\":\"ПУСТО.^;Да.;\"}\n"
            "{\"row\":\"А; Б?^В.;\"}\n"
            "{\"row\":\"Q^a^b;\"}\n");
  const std::string original = ReadBytes(dir_ / "Base/Words.Dat");
  // Through a file and through a pipe.
  const Result to_file = Data({"export", "--json", "k.jsonl"});
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "9 rows saved to k.jsonl\n");
  EXPECT_EQ(ReadBytes(dir_ / "k.jsonl"), exported.out);
  for (const auto& [source, input] :
       {std::pair{"k.jsonl", ""}, std::pair{"-", exported.out.c_str()}}) {
    SCOPED_TRACE(source);
    fs::remove(dir_ / "Copy.Dat");  // a new file each time: no old one to keep
    const Result imported = Data({"import", "--json", source, "Copy.Dat"}, "", input);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "9 rows saved to Copy.Dat\n");
    EXPECT_EQ(ReadBytes(dir_ / "Copy.Dat"), original);
  }

  // Plain export is show's text; a file is replaced only when asked to.
  EXPECT_EQ(Data({"export"}).out, Data({"show", "Base/Words.Dat"}).out);
  const Result again = Data({"export", "--json", "k.jsonl"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "besedka-data: k.jsonl exists; give --force to replace it\n");
}

TEST_F(JsonTest, ImportRefusesWhatIsNoRowNamingTheLineAndChangesNothing) {
  Put("Old.Dat", {"old"});
  const std::string old = ReadBytes(dir_ / "Old.Dat");
  const struct {
    std::string jsonl;
    std::string err;
  } cases[] = {
      {"not json\n", "line 1 is not a JSON object"},
      {"[1]\n", "line 1 is not a JSON object"},
      // Nesting deep enough to overflow a recursive parser's stack.
      {"{\"row\":" + std::string(100000, '[') + std::string(100000, ']') + "}\n",
       "line 1 is none of"},
      {"{\"question\":\"Q\",\"answers\":[]\n", "line 1 is not a JSON object"},
      {"{\"question\":\"Q\",\"answers\":\"A\"}\n", "line 1 is none of {\"header\": TEXT}"},
      {"{\"question\":\"Q\"}\n", "line 1 is none of"},
      {"{\"header\":5}\n", "line 1 is none of"},
      {"{\"question\":\"Q\",\"answers\":[],\"x\":1}\n", "line 1 is none of"},
      {"{\"header\":\"h\"}\n\n{\"row\":1}\n", "line 3 is none of"},
      {"{\"question\":\"Q\",\"answers\":[\"A\",2]}\n", "line 1: an answer that is not a text"},
      {"{\"question\":\"Q\",\"answers\":[]}\n{\"header\":\"h\"}\n",
       "line 2: a header after the first row"},
      {"{\"question\":\"Q^\",\"answers\":[]}\n", "line 1: \"^\" or \";\" inside a question"},
      {"{\"question\":\"Q\",\"answers\":[\"a;b\"]}\n", "line 1: \"^\" or \";\" inside"},
      {"{\"question\":\"Q\",\"answers\":[\"a^b\"]}\n", "line 1: \"^\" or \";\" inside"},
      {"{\"question\":\"\",\"answers\":[]}\n", "line 1: an empty question or answer"},
      {"{\"question\":\"Q\",\"answers\":[\"\"]}\n", "line 1: an empty question or answer"},
      {"{\"question\":\"😀\",\"answers\":[]}\n",
       "line 1: 😀 (U+1F600), a character Windows-1251 lacks"},
      {"{\"row\":\"a\\u001bb\"}\n", "line 1 holds the control character U+001B"},
      {"{\"header\":\"h\\nh\"}\n", "line 1 holds the control character U+000A"},
      {"{\"row\":\"a\\u0000b\"}\n", "line 1 holds the control character U+0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jsonl);
    const Result run = Data({"import", "--json", "-", "Old.Dat"}, "", c.jsonl);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with("; nothing was saved\n")) << run.err;
    EXPECT_EQ(ReadBytes(dir_ / "Old.Dat"), old);
  }
}

// A file without a header line gets an empty one, as merge gives an empty
// knowledge base; blank lines are no rows.
TEST_F(JsonTest, ImportWithoutAHeaderLeavesRowZeroEmpty) {
  const Result run = Data({"import", "--json", "-", "New.Dat"}, "",
                          "\n{\"question\":\"ДА?\",\"answers\":[\"Да.\"]}\r\n\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Rows("New.Dat"), (std::vector<std::string>{"", "ДА?^Да.;"}));
}

}  // namespace
}  // namespace besedka
