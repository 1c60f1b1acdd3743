// One run of the tool: start-up, the scan over the log, the ranking, the report.
#pragma once

#include <string_view>

#include "report/text_out.h"
#include "scan/log_reader.h"
#include "stats/board_tally.h"
#include "stats/poster_table.h"
#include "stats/rank_order.h"

namespace bdtally {

/// Writes `message` and a line end on standard output and ends the process with
/// status 1.
[[noreturn]] void fatal_error(std::string_view message);

/// Everything after the log is open: the scan, with progress lines on
/// `progress`, then the ranking and the report on `report`. `table` comes empty.
void tally_and_report(LogReader& log, PosterTable& table, BoardTally& tally,
                      RankOrder& order, TextOut& progress, TextOut& report);

/// The whole run for a command line; gives the exit status.
int run(int argc, char** argv);

}  // namespace bdtally
