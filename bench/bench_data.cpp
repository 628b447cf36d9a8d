/*
 * Makes up the data a benchmark runs on: a knowledge base, two phrase pools and the inputs typed
 * at it, all in CP1251. One seeded generator supplies every choice, so the order of the draws is
 * part of the result, and an extra draw changes all that follows. Phrases are made first and then
 * reused as questions, answers, pool entries and lookups. Texts that another kind of reply would
 * catch are thrown away, so that inputs get as far as the knowledge base.
 */
#include "bench/bench_data.h"

#include <cstdlib>
#include <random>
#include <string_view>
#include <unordered_set>

#include "engine/canned_replies.h"
#include "engine/text.h"
#include "engine/word_lists.h"
#include "platform/cp1251.h"

namespace besedka {
namespace {

// Everyday words; phrases are made of two to seven of them. Written in UTF-8
// so that they can be read.
constexpr std::string_view kWords[] = {
    "я",          "ты",       "он",         "она",       "мы",       "вы",         "они",
    "это",        "что",      "как",        "где",       "когда",    "почему",     "зачем",
    "кто",        "очень",    "сегодня",    "завтра",    "вчера",    "сейчас",     "потом",
    "всегда",     "иногда",   "никогда",    "здесь",     "там",      "туда",       "уже",
    "ещё",        "только",   "тоже",       "просто",    "наверное", "конечно",    "может",
    "быть",       "нет",      "да",         "не",        "ну",       "а",          "и",
    "но",         "или",      "если",       "чтобы",     "погода",   "солнце",     "дождь",
    "снег",       "ветер",    "небо",       "море",      "река",     "лес",        "поле",
    "город",      "дом",      "улица",      "дорога",    "машина",   "поезд",      "книга",
    "музыка",     "песня",    "кино",       "фильм",     "игра",     "работа",     "учёба",
    "школа",      "друг",     "подруга",    "собака",    "кошка",    "птица",      "время",
    "день",       "ночь",     "утро",       "вечер",     "неделя",   "месяц",      "год",
    "жизнь",      "мир",      "страна",     "праздник",  "подарок",  "чай",        "кофе",
    "хлеб",       "яблоко",   "компьютер",  "программа", "телефон",  "письмо",     "вопрос",
    "ответ",      "разговор", "история",    "сказка",    "новость",  "идея",       "мысль",
    "сон",        "дело",     "думаю",      "знаю",      "понимаю",  "говоришь",   "говорю",
    "читаю",      "пишу",     "работаю",    "гуляю",     "играю",    "смотрю",     "жду",
    "иду",        "еду",      "помню",      "забыл",     "сделал",   "хочешь",     "можешь",
    "знаешь",     "нравится", "кажется",    "будет",     "было",     "живёшь",     "спишь",
    "учусь",      "отдыхаю",  "рассказать", "спросить",  "ответить", "поговорить", "подумать",
    "хороший",    "плохой",   "новый",      "старый",    "большой",  "маленький",  "красивый",
    "интересный", "скучный",  "весёлый",    "грустный",  "тёплый",   "холодный",   "добрый",
    "умный",      "быстрый",  "медленный",  "длинный",   "короткий", "последний",  "первый",
    "странный",   "важный",   "простой",    "сложный",   "хорошо",   "плохо",      "интересно",
    "скучно",     "весело",   "грустно",    "тепло",     "холодно",  "правда",     "спасибо",
    "пожалуйста", "привет",   "здравствуй", "мой",       "твой",     "наш",        "ваш",
    "свой",       "весь",     "каждый",     "другой",    "такой",    "какой",      "много",
    "мало",       "больше",   "меньше",     "снова",     "опять",    "вместе",     "вокруг",
    "про",        "для",      "без",        "после",     "перед",    "над",        "под",
    "через",
};

class Generator {
 public:
  // Converts the word list once, so later joining works on single-byte CP1251 text.
  explicit Generator(uint64_t seed) : rng_(seed) {
    for (std::string_view word : kWords) {
      const Utf8Conversion converted = Utf8ToCp1251(word);
      if (!converted.ok()) std::abort();  // a typo above
      words_.push_back(converted.text);
    }
  }

  // n must not be zero, as it is the divisor; callers with a list that may be empty check it
  // first.
  size_t Below(size_t n) { return static_cast<size_t>(rng_() % n); }

  // Lower-case words, sometimes with a comma; no sentence mark.
  std::string Words() {
    // Draws again until a text passes. Rejected tries use up random numbers too, but the same ones
    // for the same seed.
    for (;;) {
      const size_t count = 2 + Below(3) + Below(4);  // 2..7, mostly 3..5
      std::string text;
      for (size_t i = 0; i < count; ++i) {
        if (i > 0) text += Below(12) == 0 ? ", " : " ";
        text += words_[Below(words_.size())];
      }
      if (ReachesKnowledgeBase(text)) return text;
    }
  }

  // A formatted phrase: capital first letter and a sentence mark.
  std::string Phrase() {
    std::string text = Words();
    // Out of ten, 0 to 4 give a full stop, 5 to 7 a question mark, 8 and 9 an exclamation mark.
    const size_t mark = Below(10);
    text += mark < 5 ? "." : mark < 8 ? "?" : "!";
    CapitaliseFirst(&text);
    return text;
  }

  // How many answers a row has learned: most rows none or one.
  size_t AnswerCount() {
    // Of 100 rows about 50 get no answer, 25 one, 12 two, 7 three and 6 four to six. That averages
    // 0.25 + 0.24 + 0.21 + 0.30 = 1 answer a row.
    const size_t r = Below(100);
    if (r < 50) return 0;
    if (r < 75) return 1;
    if (r < 87) return 2;
    if (r < 94) return 3;
    return 4 + Below(3);
  }

 private:
  std::mt19937_64 rng_;
  std::vector<std::string> words_;
};

}  // namespace

// Needs at least one row, because the pools draw from the phrases whatever their size.
BenchData MakeBenchData(size_t rows, size_t turns, uint64_t seed) {
  Generator gen(seed);
  BenchData data;
  // Every question is a phrase some user said; the pools and the answers
  // hold such phrases as they were formatted.
  std::vector<std::string> phrases;
  phrases.reserve(rows);
  std::unordered_set<std::string> known;
  for (size_t i = 0; i < rows; ++i) {
    phrases.push_back(gen.Phrase());
    known.insert(phrases.back());
  }

  data.knowledge_base.reserve(rows + 1);
  // This heading takes index 0, so the question made from phrases[i] stands at index i + 1.
  data.knowledge_base.push_back(Utf8ToCp1251("Беседка: база знаний").text);
  std::vector<size_t> answered;
  // A row is the question in capitals, '^', then each answer followed by ';'. With two answers it
  // reads QUESTION^First.;Second.; and with none it ends at '^'. Answers are drawn independently,
  // so one may appear twice in a row.
  for (size_t i = 0; i < rows; ++i) {
    std::string row = phrases[i];
    UpperCase(&row);
    row += '^';
    const size_t answers = gen.AnswerCount();
    for (size_t k = 0; k < answers; ++k) {
      row += phrases[gen.Below(rows)];
      row += ';';
    }
    // Remembers which phrases have an answer, so that lookups can be drawn from these alone.
    if (answers > 0) answered.push_back(i);
    data.knowledge_base.push_back(std::move(row));
  }

  for (auto* pool : {&data.question_pool, &data.statement_pool}) {
    pool->reserve(rows / 2 + 1);
    for (size_t i = 0; i < rows / 2 + 1; ++i) pool->push_back(phrases[gen.Below(rows)]);
  }

  while (data.learning_inputs.size() < turns) {
    // The input is kept as bare words, but compared in its formatted form, with a capital and a
    // full stop, since `known` holds phrases in that form. Inserting it also keeps a later input
    // from repeating this one.
    std::string words = gen.Words();
    std::string formatted = words + ".";
    CapitaliseFirst(&formatted);
    // A phrase the pools already hold would skip the pool learning.
    if (known.insert(formatted).second) data.learning_inputs.push_back(std::move(words));
  }
  // When no row got an answer the loop is skipped and lookup_inputs stays empty; Below would
  // otherwise divide by zero.
  for (size_t i = 0; i < turns && !answered.empty(); ++i) {
    std::string input = phrases[answered[gen.Below(answered.size())]];
    // As typed: in lower case, with its own sentence mark.
    for (char& c : input) {
      // Plain char may be signed, and then a Cyrillic byte is negative and would match neither
      // test below.
      const auto b = static_cast<unsigned char>(c);
      // In CP1251 the capitals А to Я lie at 0xC0 to 0xDF, with the small letters 0x20 above: П,
      // 0xCF, becomes п, 0xEF. Ё stands apart at 0xA8, its small letter at 0xB8, and needs its own
      // line.
      if (b >= 0xC0 && b <= 0xDF) c = static_cast<char>(b + 0x20);
      if (b == 0xA8) c = static_cast<char>(0xB8);
    }
    data.lookup_inputs.push_back(std::move(input));
  }
  return data;
}

// The three checks get a copy in capitals, so the caller may pass text in either case.
bool ReachesKnowledgeBase(std::string_view words) {
  std::string upper(words);
  UpperCase(&upper);
  return !IsAbuse(BuiltInAbuseList(), upper) && !HasTopic(upper) && !IsFarewellPhrase(upper);
}

// Builds three or four words of two to four syllables, each a consonant and a vowel. A text is
// thus 14 to 35 bytes long in CP1251: 3 × 4 letters and 2 spaces at least, 4 × 8 letters and 3
// spaces at most. Chance can still spell something the filter rejects, hence the loop.
std::string RandomWords::Next() {
  static constexpr std::string_view kConsonants[] = {"б", "в", "г", "д", "ж", "з", "к",
                                                     "л", "м", "н", "п", "р", "с", "т",
                                                     "ф", "х", "ц", "ч", "ш", "щ"};
  static constexpr std::string_view kVowels[] = {"а", "е", "и", "о", "у", "ы", "э", "ю", "я"};
  for (;;) {
    std::string utf8;
    const size_t words = 3 + Below(2);
    for (size_t w = 0; w < words; ++w) {
      if (w > 0) utf8 += ' ';
      const size_t syllables = 2 + Below(3);
      for (size_t s = 0; s < syllables; ++s) {
        utf8 += kConsonants[Below(std::size(kConsonants))];
        utf8 += kVowels[Below(std::size(kVowels))];
      }
    }
    std::string text = Utf8ToCp1251(utf8).text;
    if (ReachesKnowledgeBase(text)) return text;
  }
}

// Counts two bytes for each row on top of its text: rows of 3 and 5 bytes give 12, and an empty
// row still adds 2.
size_t PlainTextSize(const std::vector<std::string>& rows) {
  size_t size = 0;
  for (const auto& row : rows) size += row.size() + 2;
  return size;
}

}  // namespace besedka
