#include "scan/calendar.h"

namespace bdtally {
namespace {

constexpr std::uint16_t kLastYearOfNewCentury = 50;  // 00..50 read as 2000..2050
constexpr int kMonthsPerYear = 12;

// Days of a common year before the first day of each month; index 0 stands for
// month 0, which is numbered like January.
constexpr std::int32_t kDaysBeforeMonth[kMonthsPerYear + 1] = {
    0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

}  // namespace

std::uint16_t expand_year(std::uint16_t yy) {
  if (yy <= kLastYearOfNewCentury) return static_cast<std::uint16_t>(2000 + yy);
  return static_cast<std::uint16_t>(1900 + yy);
}

bool is_leap_year(std::uint16_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

DayNumber day_number_of(std::uint16_t year, std::uint8_t month, std::uint8_t day) {
  // A month past December carries into the following years, just as a day past
  // the end of its month carries into the following months: month 13 of 1997 is
  // January 1998. The year wraps as an unsigned 16-bit value, so the number
  // stays non-negative for any bytes the header held.
  if (month > kMonthsPerYear) {
    year = static_cast<std::uint16_t>(year + (month - 1) / kMonthsPerYear);
    month = static_cast<std::uint8_t>((month - 1) % kMonthsPerYear + 1);
  }
  const std::int32_t y = static_cast<std::uint16_t>(year - 1);
  DayNumber days = 365 * y + y / 4 - y / 100 + y / 400;
  days += kDaysBeforeMonth[month];
  if (month > 2 && is_leap_year(year)) days += 1;
  return days + day;
}

std::uint8_t weekday_of(DayNumber day_number) {
  return static_cast<std::uint8_t>(day_number % 7);
}

MessageDay make_date_stamp(std::uint16_t yy, std::uint8_t month, std::uint8_t day) {
  MessageDay result;
  result.stamp.year = expand_year(yy);
  result.stamp.month = month;
  result.stamp.day = day;
  result.day_number = day_number_of(result.stamp.year, month, day);
  result.stamp.weekday = weekday_of(result.day_number);
  return result;
}

}  // namespace bdtally
