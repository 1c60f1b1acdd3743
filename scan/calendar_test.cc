#include "scan/calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <tuple>
#include <vector>

namespace bdtally {
namespace {

TEST(CalendarTest, CenturyWindow) {
  const struct {
    std::uint16_t yy;
    std::uint16_t year;
  } cases[] = {{0, 2000}, {1, 2001}, {50, 2050}, {51, 1951}, {97, 1997}, {99, 1999}};
  for (const auto& c : cases) EXPECT_EQ(c.year, expand_year(c.yy)) << c.yy;
}

TEST(CalendarTest, LeapYears) {
  EXPECT_TRUE(is_leap_year(2000));
  EXPECT_TRUE(is_leap_year(1996));
  EXPECT_FALSE(is_leap_year(1900));
  EXPECT_FALSE(is_leap_year(1997));
}

TEST(CalendarTest, KnownDays) {
  const struct {
    std::uint16_t year;
    std::uint8_t month;
    std::uint8_t day;
    DayNumber number;
    std::uint8_t weekday;
  } cases[] = {
      {1, 1, 1, 1, 1},
      {1997, 1, 1, 729025, 3},
      {2000, 2, 28, 730178, 1},
      {2000, 2, 29, 730179, 2},
      {2000, 3, 1, 730180, 3},
      {1999, 12, 31, 730119, 5},
      {2000, 1, 1, 730120, 6},
      {1951, 1, 1, 712223, 1},
      {2050, 12, 31, 748747, 6},
      // Days that do not exist run on into the next month, or back into the last.
      {1997, 2, 31, 729086, 1},
      {1997, 1, 0, 729024, 2},
      // Month 0 numbers like January, and months past 12 run on into later years.
      {1997, 0, 5, 729029, 0},
      {1997, 13, 5, 729394, 1},
      {1999, 25, 1, 730486, 1},
  };
  for (const auto& c : cases) {
    DayNumber number = day_number_of(c.year, c.month, c.day);
    EXPECT_EQ(c.number, number) << c.year << "-" << +c.month << "-" << +c.day;
    EXPECT_EQ(c.weekday, weekday_of(number))
        << c.year << "-" << +c.month << "-" << +c.day;
  }
}

TEST(CalendarTest, DateStampKeepsTheFieldsAsRead) {
  MessageDay feb31 = make_date_stamp(97, 2, 31);
  MessageDay mar3 = make_date_stamp(97, 3, 3);
  EXPECT_EQ(mar3.day_number, feb31.day_number);
  EXPECT_EQ(31, feb31.stamp.day);
  EXPECT_EQ(2, feb31.stamp.month);
  EXPECT_EQ(1997, feb31.stamp.year);
  EXPECT_EQ(1, feb31.stamp.weekday);

  MessageDay month13 = make_date_stamp(97, 13, 5);
  EXPECT_EQ(13, month13.stamp.month);
  EXPECT_EQ(1997, month13.stamp.year);
  EXPECT_EQ(make_date_stamp(98, 1, 5).day_number, month13.day_number);
}

TEST(CalendarTest, AgreesWithTheCLibraryOnEveryDayOfTheWindow) {
#if defined(_WIN32)
  GTEST_SKIP() << "the Windows C runtime has neither timegm nor a day before 1970";
#else
  constexpr DayNumber kDayOfUnixEpoch = 719163;  // 1970-01-01
  std::tm tm = {};
  tm.tm_year = 1951 - 1900;
  tm.tm_mon = 0;
  tm.tm_mday = 1;
  tm.tm_hour = 12;
  std::time_t t = timegm(&tm);
  int days = 0;
  for (;; t += 86400, ++days) {
    std::tm date;
    gmtime_r(&t, &date);
    if (date.tm_year + 1900 > 2050) break;
    auto year = static_cast<std::uint16_t>(date.tm_year + 1900);
    auto month = static_cast<std::uint8_t>(date.tm_mon + 1);
    auto day = static_cast<std::uint8_t>(date.tm_mday);
    DayNumber expected =
        static_cast<DayNumber>(std::floor(t / 86400.0)) + kDayOfUnixEpoch;
    MessageDay got = make_date_stamp(static_cast<std::uint16_t>(year % 100), month, day);
    ASSERT_EQ(year, got.stamp.year);
    ASSERT_EQ(expected, got.day_number) << year << "-" << +month << "-" << +day;
    ASSERT_EQ(date.tm_wday, got.stamp.weekday) << year << "-" << +month << "-" << +day;
  }
  EXPECT_EQ(36525, days);  // 100 years of 365 days and 25 leap days
#endif
}

TEST(CalendarTest, AnyFieldBytesGiveAWeekday) {
  for (int yy = 0; yy < 65536; yy += 97) {
    for (int month = 0; month < 256; ++month) {
      MessageDay got = make_date_stamp(static_cast<std::uint16_t>(yy),
                                       static_cast<std::uint8_t>(month), 255);
      ASSERT_GE(got.day_number, 0);
      ASSERT_LT(got.stamp.weekday, 7);
    }
  }
}

// The cache gives what the calendar gives, for every date field a well-formed
// log can hold and a few it should not, taken in any order and again and again.
TEST(CalendarTest, TheDateCacheIsTheCalendar) {
  std::vector<std::tuple<std::uint16_t, std::uint8_t, std::uint8_t>> fields;
  for (std::uint16_t yy = 0; yy < 100; ++yy) {
    for (std::uint8_t month = 0; month <= 13; ++month) {
      for (std::uint8_t day = 0; day <= 32; ++day) fields.emplace_back(yy, month, day);
    }
  }
  // In order, shuffled, and in runs of a day, as a log has them.
  std::vector<std::tuple<std::uint16_t, std::uint8_t, std::uint8_t>> asked = fields;
  std::mt19937 random(3);
  std::shuffle(fields.begin(), fields.end(), random);
  asked.insert(asked.end(), fields.begin(), fields.end());
  for (std::size_t i = 0; i < 20000; ++i) {
    asked.insert(asked.end(), 1 + random() % 3, fields[random() % fields.size()]);
  }
  DateCache cache;
  for (const auto& [yy, month, day] : asked) {
    const MessageDay& got = cache.of(yy, month, day);
    const MessageDay want = make_date_stamp(yy, month, day);
    ASSERT_EQ(want.day_number, got.day_number)
        << yy << "/" << int{month} << "/" << int{day};
    ASSERT_EQ(want.stamp.year, got.stamp.year) << yy;
    ASSERT_EQ(want.stamp.month, got.stamp.month) << int{month};
    ASSERT_EQ(want.stamp.day, got.stamp.day) << int{day};
    ASSERT_EQ(want.stamp.weekday, got.stamp.weekday)
        << yy << "/" << int{month} << "/" << int{day};
  }
}

}  // namespace
}  // namespace bdtally
