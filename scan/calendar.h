// The calendar: two-digit header dates to printable DateStamps and to DayNumbers,
// the serial day count that every date comparison and span of days rests on.
#pragma once

#include <cstdint>

namespace bdtally {

/// Serial number of a day in the proleptic Gregorian calendar, 0001-01-01 = day 1.
using DayNumber = std::int32_t;

/// A date as the report prints it. Always copied whole.
struct DateStamp {
  std::uint8_t day = 0;      // as the header gave it
  std::uint8_t month = 0;    // as the header gave it, 1 = January
  std::uint16_t year = 0;    // four digits, after the century window
  std::uint8_t weekday = 0;  // 0 = Sunday .. 6 = Saturday, from the DayNumber
};

/// What the calendar makes of one header date.
struct MessageDay {
  DateStamp stamp;
  DayNumber day_number = 0;
};

/// Year fields 0..50 are 2000..2050, 51..99 are 1951..1999.
std::uint16_t expand_year(std::uint16_t yy);

bool is_leap_year(std::uint16_t year);

/// Never negative. A day past the end of its month runs on into the next months,
/// a month past 12 into the next years; month 0 numbers like January.
DayNumber day_number_of(std::uint16_t year, std::uint8_t month, std::uint8_t day);

/// 0 = Sunday .. 6 = Saturday. REQUIRES: day_number >= 0.
std::uint8_t weekday_of(DayNumber day_number);

/// The header's year, month and day fields as DateStamp and DayNumber.
MessageDay make_date_stamp(std::uint16_t yy, std::uint8_t month, std::uint8_t day);

/// make_date_stamp with the last date it made kept: the messages of a log come
/// in runs of one day, and most of them need no new date at all.
class DateCache {
 public:
  /// What make_date_stamp gives for these fields.
  const MessageDay& of(std::uint16_t yy, std::uint8_t month, std::uint8_t day) {
    if (yy != yy_ || month != month_ || day != day_) {
      date_ = make_date_stamp(yy, month, day);
      yy_ = yy;
      month_ = month;
      day_ = day;
    }
    return date_;
  }

 private:
  // The fields of date_, which start as those of 2000-01-01.
  MessageDay date_ = make_date_stamp(0, 1, 1);
  std::uint16_t yy_ = 0;
  std::uint8_t month_ = 1;
  std::uint8_t day_ = 1;
};

}  // namespace bdtally
