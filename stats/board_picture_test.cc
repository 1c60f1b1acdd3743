#include "stats/board_picture.h"

#include <gtest/gtest.h>

namespace bdtally {
namespace {

TEST(BoardPictureTest, CountsEachMessageInItsCellAndMonth) {
  const struct {
    const char* name;
    DateStamp date;  // day, month, year, weekday
    int hour;
    bool in_a_cell;
    int month;  // -1: outside the months
  } cases[] = {
      {"first month", {1, 1, 1951, 1}, 0, true, 0},
      {"a usual date", {12, 5, 1997, 1}, 14, true, 46 * 12 + 4},
      {"last month, last hour", {31, 12, 2050, 6}, 23, true, kPictureMonths - 1},
      {"hour 24", {12, 5, 1997, 1}, 24, false, 46 * 12 + 4},
      {"a negative hour", {12, 5, 1997, 1}, -480, false, 46 * 12 + 4},
      {"month 0", {5, 0, 1997, 0}, 3, true, -1},
      {"month 13", {5, 13, 1997, 0}, 3, true, -1},
      {"a year past the window", {5, 5, 4177, 0}, 3, true, -1},
  };
  for (const auto& c : cases) {
    BoardPicture picture;
    reset_picture(picture);
    add_to_picture(picture, c.date, c.hour);
    std::int64_t cells = 0;
    for (const auto& row : picture.weekday_hour_counts)
      for (std::int64_t count : row) cells += count;
    EXPECT_EQ(c.in_a_cell ? 1 : 0, cells) << c.name;
    if (c.in_a_cell) {
      EXPECT_EQ(1, picture.weekday_hour_counts[c.date.weekday][c.hour]) << c.name;
    }
    std::int64_t months = 0;
    for (std::int64_t count : picture.month_counts) months += count;
    EXPECT_EQ(c.month < 0 ? 0 : 1, months) << c.name;
    EXPECT_EQ(c.month < 0 ? 1 : 0, picture.messages_outside_months) << c.name;
    if (c.month >= 0) {
      EXPECT_EQ(1, picture.month_counts[c.month]) << c.name;
    }
  }
}

}  // namespace
}  // namespace bdtally
