#include "web/core/board_picture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "tests/helpers.h"

namespace bdtally {
namespace {

template <typename Count>
std::int64_t sum(const Count* counts, int n) {
  std::int64_t total = 0;
  for (int i = 0; i < n; ++i) total += counts[i];
  return total;
}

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
      {"the month before the first", {31, 12, 1950, 0}, 3, true, -1},
      {"the month after the last", {1, 1, 2051, 0}, 3, true, -1},
      {"a year past the window", {5, 5, 4177, 0}, 3, true, -1},
  };
  auto picture = std::make_unique<BoardPicture>();
  for (const auto& c : cases) {
    // Poster 7 (index 6) is the one whose months are asked for; poster 0 found
    // no room in the table.
    for (int poster_number : {7, 3, 0}) {
      reset_picture(*picture, {false, 0, 0, {6, 1, 0, kPictureMonths}});
      const DayNumber day = day_number_of(c.date.year, c.date.month, c.date.day);
      add_to_picture(*picture, {c.date, day, c.hour, poster_number, 5, 0, true});
      EXPECT_EQ(c.month, picture_month(c.date)) << c.name;
      EXPECT_EQ(c.in_a_cell ? 1 : 0, sum(&picture->weekday_hour_counts[0][0], kCells))
          << c.name;
      if (c.in_a_cell) {
        EXPECT_EQ(1, picture->weekday_hour_counts[c.date.weekday][c.hour]) << c.name;
      }
      EXPECT_EQ(c.month < 0 ? 0 : 1, sum(picture->month_counts, kPictureMonths))
          << c.name;
      EXPECT_EQ(c.month < 0 ? 1 : 0, picture->messages_outside_months) << c.name;
      if (c.month >= 0) {
        EXPECT_EQ(1, picture->month_counts[c.month]) << c.name;
        EXPECT_EQ(1, picture->day_counts[day - kFirstPictureDay]) << c.name;
      }
      EXPECT_EQ(c.month < 0 ? 0 : 1, sum(picture->day_counts, kPictureDays)) << c.name;
      // The poster wrote in the month: one active poster there.
      EXPECT_EQ(c.month >= 0 && poster_number > 0 ? 1 : 0,
                sum(picture->active_posters, kPictureMonths))
          << c.name;
      // The poster's cells hold the same message, and only theirs.
      std::int64_t all_cells =
          sum(&picture->poster_cells[0][0][0], kPosterCapacity * kCells);
      EXPECT_EQ(c.in_a_cell && poster_number > 0 ? 1 : 0, all_cells) << c.name;
      if (c.in_a_cell && poster_number > 0) {
        EXPECT_EQ(1, picture->poster_cells[poster_number - 1][c.date.weekday][c.hour])
            << c.name;
      }
      EXPECT_EQ(poster_number == 0 ? 1 : 0, picture->messages_without_poster) << c.name;
      const bool asked = poster_number == 7;
      EXPECT_EQ(asked && c.month >= 0 ? 1 : 0,
                sum(picture->poster_month_counts, kPictureMonths))
          << c.name << ", poster " << poster_number;
      EXPECT_EQ(asked && c.month < 0 ? 1 : 0, picture->poster_messages_outside_months[0])
          << c.name << ", poster " << poster_number;
    }
  }
}

TEST(BoardPictureTest, APeriodKeepsTheMessagesOfItsMonthsAsPrinted) {
  const int may_1997 = (1997 - 1951) * 12 + 4;
  const PictureRequest may_to_july = {true, may_1997, may_1997 + 2, {}};
  const PictureRequest whole_log = {};
  const struct {
    DateStamp date;
    bool kept;
  } cases[] = {
      {{30, 4, 1997, 3}, false},
      {{1, 5, 1997, 4}, true},
      {{31, 7, 1997, 4}, true},
      {{1, 8, 1997, 5}, false},
      {{15, 6, 1998, 1}, false},
      // A date that does not exist still counts in the month it is printed with.
      {{31, 6, 1997, 2}, true},
      // Month fields outside 1..12 are in no month, so in no period.
      {{5, 0, 1997, 0}, false},
      {{5, 13, 1997, 0}, false},
  };
  auto picture = std::make_unique<BoardPicture>();
  for (const auto& c : cases) {
    reset_picture(*picture, may_to_july);
    EXPECT_EQ(c.kept, in_picture_period(*picture, c.date))
        << c.date.year << "-" << int{c.date.month} << "-" << int{c.date.day};
    reset_picture(*picture, whole_log);
    EXPECT_TRUE(in_picture_period(*picture, c.date));
  }
}

TEST(BoardPictureTest, MessageOneAfterOthersIsARestart) {
  auto picture = std::make_unique<BoardPicture>();
  reset_picture(*picture, {});
  const DateStamp may12 = {12, 5, 1997, 1};
  const DayNumber day = day_number_of(1997, 5, 12);
  // The first message counted is never a restart, whatever its number.
  add_to_picture(*picture, {may12, day, 1, 1, 1, 0, true});
  add_to_picture(*picture, {may12, day, 1, 1, 2, 100, false});
  add_to_picture(*picture, {may12, day, 1, 1, 1, 200, false});
  add_to_picture(*picture, {may12, day, 1, 1, 10, 300, false});
  EXPECT_EQ(1, picture->restart_count);
  EXPECT_EQ(200u, picture->restart_ends[0]);
  // More restarts than are kept are still counted.
  for (int i = 0; i < kRestartsKept + 5; ++i) {
    add_to_picture(*picture, {may12, day, 1, 1, 1, 400u + i, false});
  }
  EXPECT_EQ(kRestartsKept + 6, picture->restart_count);
  EXPECT_EQ(400u + kRestartsKept - 2, picture->restart_ends[kRestartsKept - 1]);
}

// The posters' months a run can keep: as many as its counts hold, of posters
// that the table can hold.
TEST(BoardPictureTest, PosterMonthsFitARunOrNot) {
  using Months = PictureRequest::PosterMonths;
  const struct {
    Months months;
    bool fits;
  } cases[] = {
      {{0, 0, 0, 0}, true},
      {{0, kPosterCapacity, 0, kMostPosterMonths / kPosterCapacity}, true},
      {{0, kPosterCapacity, 0, kMostPosterMonths / kPosterCapacity + 1}, false},
      {{kPosterCapacity - 1, 1, 0, kPictureMonths}, true},
      {{kPosterCapacity - 1, 2, 0, kPictureMonths}, false},
      {{-1, 3, 0, 12}, false},
      {{0, 1, 0, kMostPosterMonths}, true},
      {{0, 1, 0, -5}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.fits, fits_a_run(c.months))
        << c.months.first_poster << "+" << c.months.posters << ", "
        << c.months.first_month << "+" << c.months.months;
  }
}

// The window of days is the window of months: its first and last days, and
// the count between them.
TEST(BoardPictureTest, TheDaysAreThoseOfTheMonths) {
  EXPECT_EQ(kFirstPictureDay, day_number_of(1951, 1, 1));
  EXPECT_EQ(kFirstPictureDay + kPictureDays - 1, day_number_of(2050, 12, 31));
}

// A poster is active once in a month however often they write in it, and in
// each month they write in, whatever the order of the messages.
TEST(BoardPictureTest, APosterIsActiveOnceAMonth) {
  auto picture = std::make_unique<BoardPicture>();
  reset_picture(*picture, {});
  const struct {
    int yy, month, day, poster_number;
  } messages[] = {{97, 5, 12, 1}, {97, 5, 30, 1}, {97, 6, 1, 1}, {97, 5, 2, 2},
                  {97, 5, 3, 1},  {96, 1, 1, 2},  {97, 0, 5, 3}, {97, 6, 9, 0}};
  for (const auto& m : messages) {
    const MessageDay day = testing_helpers::day_of(m.yy, m.month, m.day);
    add_to_picture(*picture,
                   {day.stamp, day.day_number, 12, m.poster_number, 5, 0, false});
  }
  const int may_1997 = (1997 - 1951) * 12 + 4;
  EXPECT_EQ(2, picture->active_posters[may_1997]);
  EXPECT_EQ(1, picture->active_posters[may_1997 + 1]);
  EXPECT_EQ(1, picture->active_posters[(1996 - 1951) * 12]);
  EXPECT_EQ(4, sum(picture->active_posters, kPictureMonths));
}

// A poster's count in a cell stops at its largest value; it never wraps.
TEST(BoardPictureTest, APostersCellStopsAtItsLargestValue) {
  auto picture = std::make_unique<BoardPicture>();
  reset_picture(*picture, {});
  const MessageDay day = testing_helpers::day_of(97, 5, 12);
  std::int32_t& cell = picture->poster_cells[0][day.stamp.weekday][14];
  cell = std::numeric_limits<std::int32_t>::max() - 1;
  for (int i = 0; i < 3; ++i) {
    add_to_picture(*picture, {day.stamp, day.day_number, 14, 1, 5, 0, false});
  }
  EXPECT_EQ(std::numeric_limits<std::int32_t>::max(), cell);
  EXPECT_EQ(3, picture->weekday_hour_counts[day.stamp.weekday][14]);
}

// The months in which posters first wrote, from the table after the scan.
TEST(BoardPictureTest, NewPostersAreCountedInTheMonthOfTheirFirstPost) {
  OwnedPosterTable table(create_poster_table({1, 2}));
  ASSERT_NE(nullptr, table);
  const struct {
    const char* id;
    int yy, month, day;
  } messages[] = {{"a", 97, 5, 12},
                  {"b", 97, 6, 1},
                  {"a", 97, 4, 30},
                  {"c", 97, 6, 3},
                  {"d", 97, 13, 1}};
  for (const auto& m : messages) {
    const ShortText id = short_text(m.id);
    const MessageDay day = testing_helpers::day_of(m.yy, m.month, m.day);
    find_or_add_poster(*table, id, short_text(" x"), false, day.stamp, day.day_number);
  }
  std::int64_t new_posters[kPictureMonths];
  count_new_posters(*table, new_posters);
  const int april_1997 = (1997 - 1951) * 12 + 3;
  EXPECT_EQ(1, new_posters[april_1997]);  // a, whose first post moved back
  EXPECT_EQ(0, new_posters[april_1997 + 1]);
  EXPECT_EQ(2, new_posters[april_1997 + 2]);  // b and c
  // d's first post is dated in month 13: in no month.
  EXPECT_EQ(3, sum(new_posters, kPictureMonths));
}

// Every poster of a full table is counted, the last one too; a poster who
// came after the table was full is in none of the months.
TEST(BoardPictureTest, NewPostersCountTheLastPosterOfAFullTable) {
  OwnedPosterTable table(create_poster_table({1, 2}));
  ASSERT_NE(nullptr, table);
  const MessageDay may = testing_helpers::day_of(97, 5, 12);
  const MessageDay june = testing_helpers::day_of(97, 6, 1);
  const MessageDay july = testing_helpers::day_of(97, 7, 1);
  for (int p = 0; p <= kPosterCapacity; ++p) {
    const std::string name = "P" + std::to_string(p);
    const ShortText id = short_text(name.c_str());
    const MessageDay& day = p < kPosterCapacity - 1    ? may
                            : p == kPosterCapacity - 1 ? june
                                                       : july;
    find_or_add_poster(*table, id, short_text(" x"), false, day.stamp, day.day_number);
  }
  ASSERT_EQ(kPosterCapacity, table->poster_count);
  std::int64_t new_posters[kPictureMonths];
  count_new_posters(*table, new_posters);
  const int may_1997 = (1997 - 1951) * 12 + 4;
  EXPECT_EQ(kPosterCapacity - 1, new_posters[may_1997]);
  EXPECT_EQ(1, new_posters[may_1997 + 1]);  // the last poster of the table
  EXPECT_EQ(0, new_posters[may_1997 + 2]);  // the one who did not fit
  EXPECT_EQ(kPosterCapacity, sum(new_posters, kPictureMonths));
}

}  // namespace
}  // namespace bdtally
