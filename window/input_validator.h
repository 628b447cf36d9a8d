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

  // Drops from `input` every character the code page cannot hold; a line
  // break or tab (pasted text) becomes a space, other control characters go.
  // The rest is always acceptable; `pos` follows the characters removed.
  State validate(QString& input, int& pos) const override;
};

}  // namespace besedka

#endif  // BESEDKA_WINDOW_INPUT_VALIDATOR_H_
