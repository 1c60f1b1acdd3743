#include "stats/poster_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace bdtally {
namespace {

OwnedPosterTable new_table() {
  OwnedPosterTable table(create_poster_table());
  EXPECT_NE(nullptr, table);
  return table;
}

MessageDay day_of(int yy, int month, int day) {
  return make_date_stamp(static_cast<std::uint16_t>(yy), static_cast<std::uint8_t>(month),
                         static_cast<std::uint8_t>(day));
}

int add(PosterTable& table, std::string_view id, bool is_reply = false,
        MessageDay day = day_of(97, 5, 12), std::string_view hn = " hn") {
  return find_or_add_poster(table, id, hn, is_reply, day.stamp, day.day_number);
}

TEST(PosterTableTest, IdentityIsTheExactBytes) {
  OwnedPosterTable table = new_table();
  EXPECT_EQ(0, table->poster_count);
  const struct {
    std::string id;
    int poster_number;
  } messages[] = {
      {"abc", 1},
      {"abcd", 2},
      {"ABC", 3},
      {"", 4},
      {"abc", 1},
      {"", 4},
      {std::string("ab\0", 3), 5},
      {"ab", 6},
      {"\x8E\x52", 7},
      {"\x8E\x53", 8},
      {"abcd", 2},
  };
  for (const auto& m : messages) {
    EXPECT_EQ(m.poster_number, add(*table, m.id)) << "'" << m.id << "'";
  }
  EXPECT_EQ(8, table->poster_count);
  EXPECT_EQ(2, table->records[0].post_count);
  EXPECT_EQ(2, table->records[3].post_count);
}

TEST(PosterTableTest, RecordKeepsFirstHandleAndEarliestDay) {
  OwnedPosterTable table = new_table();
  MessageDay may12 = day_of(97, 5, 12);
  MessageDay may10 = day_of(97, 5, 10);
  MessageDay feb31 = day_of(97, 2, 31);  // the same day number as 3 March
  MessageDay mar3 = day_of(97, 3, 3);

  EXPECT_EQ(1, add(*table, "abc", true, may12, " First"));
  const PosterRecord& record = table->records[0];
  EXPECT_EQ(1, record.post_count);
  EXPECT_EQ(1, record.reply_count);

  add(*table, "abc", false, may10, " Second");
  EXPECT_EQ(may10.day_number, record.first_post_day);
  EXPECT_EQ(10, record.first_post_date.day);

  add(*table, "abc", false, may12, " Third");  // later: nothing moves
  EXPECT_EQ(may10.day_number, record.first_post_day);

  add(*table, "abc", true, feb31);
  add(*table, "abc", false, mar3);  // same day: the date seen first stays
  EXPECT_EQ(feb31.day_number, record.first_post_day);
  EXPECT_EQ(2, record.first_post_date.month);
  EXPECT_EQ(31, record.first_post_date.day);

  EXPECT_EQ(" First", record.HN.view());
  EXPECT_EQ(5, record.post_count);
  EXPECT_EQ(2, record.reply_count);
}

TEST(PosterTableTest, FullTableCountsKnownPostersOnly) {
  OwnedPosterTable table = new_table();
  for (int i = 0; i < kPosterCapacity; ++i) {
    ASSERT_EQ(i + 1, add(*table, "id" + std::to_string(i)));
  }
  EXPECT_EQ(0, add(*table, "newcomer"));
  EXPECT_EQ(0, add(*table, "newcomer"));
  EXPECT_EQ(kPosterCapacity, table->poster_count);
  EXPECT_EQ(1, add(*table, "id0", true));
  EXPECT_EQ(kPosterCapacity, add(*table, "id9999"));
  EXPECT_EQ(2, table->records[0].post_count);
  EXPECT_EQ(1, table->records[0].reply_count);
}

// The plain way to find a poster: look at every record from the first.
int linear_find(const PosterTable& table, std::string_view id) {
  for (int i = 0; i < table.poster_count; ++i) {
    if (table.records[i].ID.view() == id) return i + 1;
  }
  return 0;
}

TEST(PosterTableTest, IndexFindsWhatALinearScanFinds) {
  OwnedPosterTable table = new_table();
  std::mt19937 random(3);
  std::vector<std::string> ids;
  for (int i = 0; i < 12000; ++i) {
    // Short IDs of few letters collide often, in the hash and in their bytes.
    std::string id;
    int length = random() % 6;
    for (int k = 0; k < length; ++k) id += static_cast<char>('a' + random() % 4);
    ids.push_back(id + std::to_string(i % 9000));
  }
  std::vector<std::int64_t> counts(kPosterCapacity + 1);
  for (int message = 0; message < 200000; ++message) {
    // Skewed activity with a long tail, as on a real board.
    std::size_t pick =
        static_cast<std::size_t>(ids.size() * std::pow(random() / 4294967296.0, 3));
    const std::string& id = ids[pick];
    int expected = linear_find(*table, id);
    if (expected == 0 && table->poster_count < kPosterCapacity) {
      expected = table->poster_count + 1;
    }
    int got = add(*table, id);
    ASSERT_EQ(expected, got) << "message " << message << " id " << id;
    counts[got] += 1;
  }
  EXPECT_EQ(kPosterCapacity, table->poster_count);
  for (int i = 0; i < table->poster_count; ++i) {
    ASSERT_EQ(counts[i + 1], table->records[i].post_count);
  }
}

}  // namespace
}  // namespace bdtally
