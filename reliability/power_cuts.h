// Simulated power cuts over every writer of the data: learning turns and
// the exit (through Conversation on a RealDisk, on a knowledge base large
// enough that later saves copy the blocks of earlier ones in the kernel),
// the self-dialogue exchange write, and the besedka-data commands that write
// (merge, restore, forget-row, forget-answer, import, teach, tidy, backup),
// each in-process on a real folder whose file operations go through
// PowerCutOps. Each cut loses the bytes not flushed in one of its two ways.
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
