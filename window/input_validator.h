// The input field's filter: only characters Windows-1251 can hold get in, so
// what the user sees is exactly what is sent.
#ifndef BESEDKA_WINDOW_INPUT_VALIDATOR_H_
#define BESEDKA_WINDOW_INPUT_VALIDATOR_H_

#include <QValidator>

namespace besedka {

class Cp1251Validator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;

  // Lets in what the input rule lets in (conversation/input_rule.h): a
  // line break or tab (pasted text) becomes a space, control characters and
  // characters the code page cannot hold go.
  // The rest is always acceptable; `pos` follows the characters removed.
  State validate(QString& input, int& pos) const override;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_INPUT_VALIDATOR_H_
