// The colours the conversation's lines are shown in. The conversation keeps
// the three chosen colours; the settings menu's rules (appearance/) change
// them in place, so there is one store.
#ifndef BESEDKA_CONVERSATION_COLOURS_H_
#define BESEDKA_CONVERSATION_COLOURS_H_

#include <cstdint>

namespace besedka {

// A colour as 0xRRGGBB.
using Rgb = uint32_t;
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kTeal = 0x008080;

// The last colour confirmed in each of the three colour dialogs: black at
// every start, never saved.
struct Colours {
  Rgb general = kBlack;  // backgrounds, buttons, input text; idle remarks are shown in it
  Rgb user = kBlack;     // the user's phrases
  Rgb cpu = kBlack;      // the computer's phrases
  bool operator==(const Colours&) const = default;
};

}  // namespace besedka

#endif  // BESEDKA_CONVERSATION_COLOURS_H_
