#include "stats/board_picture.h"

#include <cstring>

namespace bdtally {

void reset_picture(BoardPicture& picture) { std::memset(&picture, 0, sizeof picture); }

void add_to_picture(BoardPicture& picture, const DateStamp& date, int hour) {
  if (hour >= 0 && hour < kHours) picture.weekday_hour_counts[date.weekday][hour] += 1;
  int month = (date.year - kFirstPictureYear) * 12 + date.month - 1;
  if (date.month >= 1 && date.month <= 12 && month >= 0 && month < kPictureMonths) {
    picture.month_counts[month] += 1;
  } else {
    picture.messages_outside_months += 1;
  }
}

}  // namespace bdtally
