// Ctrl+C: the program ends at once without writing the conversation log,
// like the window's close box, but never in the middle of a turn's writes.
#ifndef BESEDKA_CLI_CHAT_INTERRUPT_H_
#define BESEDKA_CLI_CHAT_INTERRUPT_H_

namespace besedka {

// The exit status after an interrupt, as a shell reports one.
inline constexpr int kInterruptedStatus = 130;

// Catches SIGINT (and SIGTERM, SIGHUP): instead of killing the program they
// set a flag and interrupt the wait for input.
void CatchInterrupt();
bool Interrupted();

}  // namespace besedka

#endif  // BESEDKA_CLI_CHAT_INTERRUPT_H_
