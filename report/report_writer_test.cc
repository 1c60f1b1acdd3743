#include "report/report_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bdtally {
namespace {

const std::string kWednesday = "\x90\x85";  // 水

// A board of one poster, written whole; gives the row of the ranking table.
class OnePosterBoard {
 public:
  OnePosterBoard() : table_(create_poster_table({})) { reset_tally(tally_); }

  std::string row(std::string_view id, std::string_view hn, std::int64_t posts,
                  std::int64_t replies, MessageDay first, MessageDay last) {
    table_->poster_count = 1;
    PosterRecord& record = table_->records[0];
    record.ID = short_text(id);
    record.HN = short_text(hn);
    record.post_count = posts;
    record.reply_count = replies;
    record.first_post_day = first.day_number;
    record.first_post_date = first.stamp;
    tally_.message_count = posts;
    update_period(tally_, first.stamp, first.day_number);
    update_period(tally_, last.stamp, last.day_number);
    order_.entries[0] = 0;

    std::string report;
    auto out = std::make_unique<TextOut>();
    start_writing(*out, &report);
    write_report(*table_, tally_, order_, *out);
    flush(*out);
    // The row follows the rule of hyphens.
    std::size_t rule = report.find(std::string(77, '-') + "\r\n");
    std::size_t begin = rule + 79;
    return report.substr(begin, report.find("\r\n", begin) - begin);
  }

 private:
  OwnedPosterTable table_;
  BoardTally tally_;
  RankOrder order_;
};

MessageDay day_of(int yy, int month, int day) {
  return make_date_stamp(static_cast<std::uint16_t>(yy), static_cast<std::uint8_t>(month),
                         static_cast<std::uint8_t>(day));
}

TEST(ReportWriterTest, WorkedRankingRow) {
  OnePosterBoard board;
  std::string expected = std::string("   1") + "  " + "abc     " + " Foo             " +
                         "   8" + " (" + "   7" + "/" + "   1" + "/" + " 12" + ") " +
                         "97.01.01(" + kWednesday + ")" + "   10" + " " + "  0.800";
  EXPECT_EQ(77u, expected.size());
  EXPECT_EQ(expected,
            board.row("abc", " Foo", 8, 1, day_of(97, 1, 1), day_of(97, 1, 10)));
}

// Whole rows, each worked out by hand: the share rounds half to even (1 in 8 is
// 12, 3 in 8 is 38), and the posts per day count to the period's last day.
TEST(ReportWriterTest, ReplyShareAndPostsPerDay) {
  const struct {
    std::int64_t posts;
    std::int64_t replies;
    int days;  // from the first post to the period's end, both included
    std::string row;
  } cases[] = {
      {3, 1, 3,
       "   1  abc      Foo                3 (   2/   1/ 33) 97.01.01(" + kWednesday +
           ")    3   1.000"},
      {3, 2, 3,
       "   1  abc      Foo                3 (   1/   2/ 67) 97.01.01(" + kWednesday +
           ")    3   1.000"},
      {8, 1, 1,
       "   1  abc      Foo                8 (   7/   1/ 12) 97.01.01(" + kWednesday +
           ")    1   8.000"},
      {8, 3, 1,
       "   1  abc      Foo                8 (   5/   3/ 38) 97.01.01(" + kWednesday +
           ")    1   8.000"},
      {2, 1, 1,
       "   1  abc      Foo                2 (   1/   1/ 50) 97.01.01(" + kWednesday +
           ")    1   2.000"},
      {5, 0, 1,
       "   1  abc      Foo                5 (   5/   0/  0) 97.01.01(" + kWednesday +
           ")    1   5.000"},
      {5, 5, 1,
       "   1  abc      Foo                5 (   0/   5/100) 97.01.01(" + kWednesday +
           ")    1   5.000"},
      {1, 0, 16,
       "   1  abc      Foo                1 (   1/   0/  0) 97.01.01(" + kWednesday +
           ")   16   0.062"},
      {7, 0, 16,
       "   1  abc      Foo                7 (   7/   0/  0) 97.01.01(" + kWednesday +
           ")   16   0.438"},
      {1, 0, 3,
       "   1  abc      Foo                1 (   1/   0/  0) 97.01.01(" + kWednesday +
           ")    3   0.333"},
  };
  for (const auto& c : cases) {
    OnePosterBoard board;
    EXPECT_EQ(c.row, board.row("abc", " Foo", c.posts, c.replies, day_of(97, 1, 1),
                               day_of(97, 1, c.days)))
        << c.posts << "/" << c.replies << " in " << c.days;
  }
}

TEST(ReportWriterTest, WideValuesPushTheRowRight) {
  OnePosterBoard board;
  std::string row = board.row(
      "abcdefghij",
      " \x8E\x52\x93\x63\x91\xBE\x98\x59\x8E\x71\x8E\x71\x8E\x71\x8E\x71\x8E\x71", 1, 0,
      day_of(0, 2, 29), day_of(0, 2, 29));
  EXPECT_EQ(
      "   1  abcdefghij "
      "\x8E\x52\x93\x63\x91\xBE\x98\x59\x8E\x71\x8E\x71\x8E\x71\x8E\x71\x8E\x71"
      "   1 (   1/   0/  0) 00.02.29(\x89\xCE)    1   1.000",
      row);
}

}  // namespace
}  // namespace bdtally
