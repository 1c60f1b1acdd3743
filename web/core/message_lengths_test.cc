#include "web/core/message_lengths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "report/report_writer.h"
#include "tests/helpers.h"
#include "tests/plain_reader.h"
#include "tests/random_log.h"
#include "web/core/page_scan.h"

namespace bdtally {
namespace {

using testing_helpers::kTime;
using testing_helpers::message_line;

// The page's scan of a log held in memory, the lengths counted beside it.
struct LengthsRun {
  std::unique_ptr<Run> run = std::make_unique<Run>();
  std::unique_ptr<BoardPicture> picture = std::make_unique<BoardPicture>();
  std::unique_ptr<MessageLengths> lengths = std::make_unique<MessageLengths>();
  std::unique_ptr<TopicTable> topics = std::make_unique<TopicTable>();
  std::string progress;

  LengthsRun(const std::string& log, const PictureRequest& request) {
    EXPECT_TRUE(obtain_poster_table(*run, {5, 6}));
    reset_run(*run);
    reset_picture(*picture, request);
    reset_lengths(*lengths);
    reset_topics(*topics, {7, 8});
    start_writing(run->errors, &progress);
    run->headers.start(log);
    PageScan scan(*run, *picture, *lengths, *topics);
    while (scan.take_messages()) {
    }
  }

  int poster_index(const std::string& id) const {
    for (int p = 0; p < run->table->poster_count; ++p) {
      if (run->table->records[p].ID.view() == id) return p;
    }
    return -1;
  }
};

// The lengths read plainly: the text of the log (CR bytes dropped, up to the
// first 0x1A), each body from the end of its subject line's piece to the start
// of the next accepted block's message line or the end of the text, whether or
// not the period counts that next message.
struct PlainLength {
  std::int64_t length;
  std::string id;
  std::string subject;
  std::int32_t message_number;
};

std::vector<PlainLength> plain_lengths(const std::string& log,
                                       const PictureRequest& period) {
  std::vector<std::uint64_t> text_before(log.size() + 1, 0);
  std::uint64_t text_bytes = 0;
  for (std::size_t at = 0; at < log.size(); ++at) {
    if (log[at] == '\x1A') {
      std::fill(text_before.begin() + at + 1, text_before.end(), text_bytes);
      break;
    }
    text_bytes += log[at] != '\r';
    text_before[at + 1] = text_bytes;
  }
  std::vector<std::uint64_t> starts;
  const std::vector<plain::Header> headers = plain::headers(log, &starts);
  std::vector<PlainLength> lengths;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const plain::Header& h = headers[i];
    const int year = h.yy <= 50 ? 2000 + h.yy : 1900 + h.yy;
    const int month = (year - 1951) * 12 + h.month - 1;
    const bool in_months = h.month >= 1 && h.month <= 12 && month >= period.first_month &&
                           month <= period.last_month;
    if (period.has_period && !in_months) continue;
    const std::uint64_t end =
        i + 1 < headers.size() ? text_before[starts[i + 1]] : text_bytes;
    std::string subject = h.subject_piece.substr(5);
    if (!subject.empty() && subject.back() == '\n') subject.pop_back();
    subject.erase(0, subject.find_first_not_of(' ') == std::string::npos
                         ? subject.size()
                         : subject.find_first_not_of(' '));
    lengths.push_back({static_cast<std::int64_t>(end - text_before[h.end_offset]), h.id,
                       subject, h.message_number});
  }
  return lengths;
}

// Every figure against the plain reading, over random logs whose lines end in
// CR LF, LF, CR alone or a mix, for the whole log and for a period, which cuts
// the log to its messages and leaves their bodies whole.
TEST(MessageLengthsTest, AgreeWithThePlainReadingOnRandomLogs) {
  std::mt19937 random(17);
  for (int round = 0; round < 8; ++round) {
    std::string log;
    for (char c : plain::random_log(random)) {
      const int kind = round % 4 == 0 ? 0 : static_cast<int>(random() % 16);
      log += c != '\n'   ? std::string(1, c)
             : kind == 1 ? "\r"
             : kind == 2 ? "\r\r\n"
                         : "\n";
    }
    PictureRequest request;
    if (round % 2 == 1) {
      request.has_period = true;
      request.first_month = (1993 - 1951) * 12 + round;
      request.last_month = (1997 - 1951) * 12 + 3;
    }
    const LengthsRun run(log, request);
    const MessageLengths& got = *run.lengths;
    const std::vector<PlainLength> expected = plain_lengths(log, request);
    ASSERT_GT(expected.size(), 20u) << "round " << round;
    ASSERT_EQ(static_cast<std::int64_t>(expected.size()), got.messages)
        << "round " << round;

    std::map<std::string, std::pair<std::int64_t, std::int64_t>> by_poster;
    std::int64_t bins[kLengthBins] = {};
    std::int64_t bytes = 0;
    for (const PlainLength& m : expected) {
      by_poster[m.id].first += m.length;
      by_poster[m.id].second += 1;
      bytes += m.length;
      // 0, 1-127, then doubling to 8192 and more.
      int bin = 0;
      if (m.length > 0) bin = 1;
      for (std::int64_t start = 128; bin < 8 && m.length >= start; start *= 2) ++bin;
      ++bins[bin];
    }
    EXPECT_EQ(bytes, got.bytes) << "round " << round;
    for (int b = 0; b < kLengthBins; ++b)
      EXPECT_EQ(bins[b], got.length_counts[b]) << "round " << round << ", bin " << b;
    ASSERT_EQ(by_poster.size(), static_cast<std::size_t>(run.run->table->poster_count));
    for (const auto& [id, figures] : by_poster) {
      const int p = run.poster_index(id);
      ASSERT_GE(p, 0) << id;
      EXPECT_EQ(figures.first, got.poster_bytes[p]) << "round " << round << ", " << id;
      EXPECT_EQ(figures.second, got.poster_messages[p])
          << "round " << round << ", " << id;
    }

    std::vector<PlainLength> longest = expected;
    std::stable_sort(
        longest.begin(), longest.end(),
        [](const PlainLength& a, const PlainLength& b) { return a.length > b.length; });
    longest.resize(std::min<std::size_t>(longest.size(), kLongestKept));
    ASSERT_EQ(static_cast<int>(longest.size()), got.longest_count);
    for (std::size_t i = 0; i < longest.size(); ++i) {
      const LongMessage& m = got.longest[i];
      EXPECT_EQ(longest[i].length, m.length) << "round " << round << ", place " << i;
      EXPECT_EQ(longest[i].message_number, m.message_number) << "round " << round;
      EXPECT_EQ(longest[i].id, m.ID.view()) << "round " << round << ", place " << i;
      EXPECT_EQ(longest[i].subject, m.subject_text()) << "round " << round;
      EXPECT_EQ(run.poster_index(longest[i].id) + 1, m.poster_number);
    }
  }
}

// Small logs whose lengths are counted by hand: the LFs of the body's lines
// count, the subject line's does not, lines that are no header and failed
// blocks are body, the text before the first header is no message's, and of
// equal lengths the earlier message is longer-listed first.
TEST(MessageLengthsTest, CountedByHand) {
  const std::string a = message_line("    1", "aa Taro") + kTime + "Subj:   first\r\n";
  const std::string b = message_line("    2", "bb Jiro") + kTime + "Subj: Re: first\r\n";
  const std::string c = message_line("    3", "aa Taro") + kTime + "Subj: third\n";
  const struct {
    const char* name;
    std::string log;
    std::vector<std::int64_t> lengths;  // longest first
    std::vector<std::int32_t> numbers;
  } cases[] = {
      {"empty bodies", a + b + c, {0, 0, 0}, {1, 2, 3}},
      {"lines and their LFs",
       "before\r\n" + a + "12\r\n\r\n" + b + "1234\n" + c + "1\n",
       {5, 4, 2},
       {2, 1, 3}},
      {"a failed block is body",
       a + "Message  #    9  From:  cc Hana\r\nno time\r\n" + b,
       {40, 0},
       {1, 2}},
      {"equal lengths in the log's order",
       a + "xy\n" + b + "z\r\r\n\n" + c +
           "ab\x1A"
           "cd\n",
       {3, 3, 2},
       {1, 2, 3}},
  };
  for (const auto& t : cases) {
    const LengthsRun run(t.log, PictureRequest{});
    const MessageLengths& got = *run.lengths;
    ASSERT_EQ(static_cast<int>(t.lengths.size()), got.longest_count) << t.name;
    for (std::size_t i = 0; i < t.lengths.size(); ++i) {
      EXPECT_EQ(t.lengths[i], got.longest[i].length) << t.name << ", place " << i;
      EXPECT_EQ(t.numbers[i], got.longest[i].message_number) << t.name << ", place " << i;
    }
  }
  const LengthsRun run(a + "xy\n", PictureRequest{});
  EXPECT_EQ("first", run.lengths->longest[0].subject_text());
  EXPECT_EQ(3, run.lengths->poster_bytes[0]);
}

}  // namespace
}  // namespace bdtally
