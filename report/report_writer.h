// The report: summary, ranking table, breakdown by weekday and hour, board
// history and closing banner, byte for byte, Shift_JIS with CR LF line ends.
#pragma once

#include "report/text_out.h"
#include "stats/board_tally.h"
#include "stats/poster_table.h"
#include "stats/rank_order.h"

namespace bdtally {

/// Writes the whole report; reads its inputs and changes none of them.
void write_report(const PosterTable& table, const BoardTally& tally,
                  const RankOrder& order, TextOut& out);

/// The banner's and the usage text's second line, line end included.
void write_notice_line(TextOut& out);

}  // namespace bdtally
