// What a picture of the board needs beyond the report: all messages by weekday
// and hour together, and by month. The report counts weekdays and hours only
// apart; a page draws these from the same messages in the same pass.
#pragma once

#include <cstdint>

#include "scan/calendar.h"
#include "stats/board_tally.h"

namespace bdtally {

/// The months counted one by one: those of the years that a two-digit year
/// field gives, 1951 to 2050.
inline constexpr int kFirstPictureYear = 1951;
inline constexpr int kPictureMonths = 100 * 12;

struct BoardPicture {
  std::int64_t weekday_hour_counts[kWeekdays][kHours];
  /// Month m of year y at (y - 1951) * 12 + m - 1, as the report prints the date.
  std::int64_t month_counts[kPictureMonths];
  /// Messages whose date, as printed, falls in none of those months (a month
  /// field outside 1..12, or a year out of the window).
  std::int64_t messages_outside_months;
};

void reset_picture(BoardPicture& picture);

/// Counts one message. Its hour, as the hour counts take it, counts in a cell
/// only when it is 0..23.
void add_to_picture(BoardPicture& picture, const DateStamp& date, int hour);

}  // namespace bdtally
