// Simulated power cuts over every writer of the data: learning turns and
// the exit (through Conversation on a RealDisk), the self-dialogue exchange
// write, and the besedka-data commands that write (merge, restore,
// forget-row, import), each in-process on a real folder whose file
// operations go through PowerCutOps.
#ifndef BESEDKA_RELIABILITY_POWER_CUTS_H_
#define BESEDKA_RELIABILITY_POWER_CUTS_H_

#include <cstdint>

namespace besedka {

// Runs `cuts` cuts at random steps of random scenarios and prints, last,
// "N power cuts: T torn files, L lost turns" (and what failed, before it).
// Returns 0 when nothing was torn, lost or mixed.
int RunPowerCuts(int cuts, uint64_t seed);

}  // namespace besedka

#endif  // BESEDKA_RELIABILITY_POWER_CUTS_H_
