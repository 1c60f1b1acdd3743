// The report: summary, ranking table, breakdown by weekday and hour, board
// history and closing banner, byte for byte, Shift_JIS with CR LF line ends.
#pragma once

#include "base/text_out.h"
#include "stats/board_tally.h"
#include "stats/poster_table.h"
#include "stats/rank_order.h"

namespace bdtally {

/// The figures of a poster's row in the ranking table, as the report computes
/// them from the record and the last day of the period.
struct RankingFigures {
  std::int64_t new_post_count;
  float reply_share;  // in per cent, held in single precision as printed
  std::int32_t poster_elapsed_days;
  double posts_per_day;
};
RankingFigures ranking_figures(const PosterRecord& poster, DayNumber latest_day);

/// The summary's figures: with no message the period has no ends, and 0 days
/// at 0 a day.
struct SummaryFigures {
  bool has_period;
  std::int32_t period_days;
  double messages_per_day;
};
SummaryFigures summary_figures(const BoardTally& tally);

/// The ranking table's fixed-point fields, "%3.0f" and "%7.3f", as the report
/// writes them but without their blanks: the reply share, the posts per day.
void put_reply_share(TextOut& out, float reply_share);
void put_posts_per_day(TextOut& out, double posts_per_day);
/// The summary's "%9.4f" messages per day, the same way.
void put_messages_per_day(TextOut& out, double messages_per_day);

/// Writes the whole report; reads its inputs and changes none of them.
void write_report(const PosterTable& table, const BoardTally& tally,
                  const RankOrder& order, TextOut& out);

/// The banner's and the usage text's second line, line end included.
void write_notice_line(TextOut& out);

}  // namespace bdtally
