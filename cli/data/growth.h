// The knowledge base's size over time, as the conversation log tells it,
// drawn for a terminal.
#ifndef BESEDKA_CLI_DATA_GROWTH_H_
#define BESEDKA_CLI_DATA_GROWTH_H_

#include <string>
#include <vector>

#include "conversation/log_block.h"

namespace besedka {

// A chart in UTF-8 of the learned-phrase counts of `sessions` (those without
// a count left out): one column per day (the day's last count) when the
// sessions span several days, else one per session, at most `max_columns`
// columns (neighbours share a column then, the later one's count shown),
// `height` lines of block characters, the counts on the left axis and the
// first and last date under it. A note instead when no session has a count.
std::string GrowthChart(const std::vector<LoggedSession>& sessions, int height = 8,
                        size_t max_columns = 60);

}  // namespace besedka

#endif  // BESEDKA_CLI_DATA_GROWTH_H_
