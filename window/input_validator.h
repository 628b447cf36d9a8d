// The input field's filter: only characters Windows-1251 can hold get in, so
// what the user sees is exactly what is sent; the field says what it left out.
#ifndef BESEDKA_WINDOW_INPUT_VALIDATOR_H_
#define BESEDKA_WINDOW_INPUT_VALIDATOR_H_

#include <QString>
#include <QValidator>

namespace besedka {

class Cp1251Validator : public QValidator {
  Q_OBJECT

 public:
  // What the field holds: a phrase, which keeps out "^" as the input rule
  // does, or other text (a path), which may hold it.
  enum class Holds { kPhrase, kOtherText };
  explicit Cp1251Validator(QObject* parent, Holds holds = Holds::kPhrase)
      : QValidator(parent), phrase_(holds == Holds::kPhrase) {}

  // Lets in what the input rule lets in (conversation/input_rule.h): a
  // line break or tab (pasted text) becomes a space, control characters,
  // characters the code page cannot hold and, in a phrase, "^" go.
  // The rest is always acceptable; `pos` follows the characters removed.
  // What went is said once, in a tooltip under the field that owns the
  // validator (LeftOutMessage); no box, and typing goes on.
  State validate(QString& input, int& pos) const override;

 private:
  bool phrase_;
};

// "Символ «é» не поддерживается"; several characters, each once, are named
// together; a control character by its code, U+0007.
QString LeftOutMessage(const QString& left_out);

}  // namespace besedka

#endif  // BESEDKA_WINDOW_INPUT_VALIDATOR_H_
