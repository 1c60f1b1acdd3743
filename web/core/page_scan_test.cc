#include "web/core/page_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "report/report_writer.h"
#include "tests/helpers.h"
#include "tests/plain_reader.h"
#include "tests/random_log.h"

namespace bdtally {
namespace {

// The topics are no concern of these tests: one table, obtained once and
// reset for every run, as the page's core keeps it, serves them all.
TopicTable& every_runs_topics() {
  static TopicTable* const table = new TopicTable();
  return *table;
}

// What a run of the page's takes, obtained once for each of the runs a test
// holds at once (the whole log, a period of it, the log cut to the period)
// and reset for every run, as the page's core keeps one. (Made and freed for
// every run, these and the topics' table made node 20's engine crash as the
// test program ends, after every test has passed.)
struct RunMemory {
  bdtally::Run run;
  BoardPicture picture;
  MessageLengths lengths;
};
enum RunSlot { kWholeLog, kPeriod, kCutLog, kRunSlots };
RunMemory& run_memory(RunSlot slot) {
  static RunMemory* const memory[kRunSlots] = {new RunMemory, new RunMemory,
                                               new RunMemory};
  RunMemory& m = *memory[slot];
  if (m.run.table == nullptr) {
    EXPECT_TRUE(obtain_poster_table(m.run, {3, 4}));
  }
  return m;
}

// The page's run over a log held in memory, as the page's core drives it.
struct PageRun {
  RunMemory& memory;
  bdtally::Run* run = &memory.run;
  BoardPicture* picture = &memory.picture;
  MessageLengths* lengths = &memory.lengths;
  std::string progress;
  std::string report;

  PageRun(const std::string& log, const PictureRequest& request, RunSlot slot = kWholeLog)
      : memory(run_memory(slot)) {
    reset_run(*run);
    reset_picture(*picture, request);
    reset_lengths(*lengths);
    TopicTable& topics = every_runs_topics();
    reset_topics(topics, {7, 8});
    start_writing(run->errors, &progress);
    start_writing(run->report, &report);
    run->headers.start(log);
    PageScan scan(*run, *picture, *lengths, topics);
    run->progress.scanning();
    while (scan.take_messages()) {
    }
    build_rank_order(*run->table, run->order);
    run->progress.writing();
    write_report(*run->table, run->tally, run->order, run->report);
    flush(run->report);
    flush(run->errors);
  }
};

// The month of a header's date as the report prints it, read plainly: the
// century window, then the months from January 1951; -1 for none.
int plain_month(const plain::Header& h) {
  const int year = static_cast<std::uint16_t>(h.yy <= 50 ? 2000 + h.yy : 1900 + h.yy);
  const int month = (year - 1951) * 12 + h.month - 1;
  return h.month >= 1 && h.month <= 12 && month >= 0 && month < kPictureMonths ? month
                                                                               : -1;
}

// The page reads each message's subject line as the plain reading cuts it,
// also where the line is cut short, lacks its LF or held CR bytes.
TEST(PageScanTest, EachMessageCarriesItsSubjectLinePiece) {
  std::mt19937 random(5);
  for (int round = 0; round < 6; ++round) {
    const std::string log = plain::random_log(random);
    const std::vector<plain::Header> headers = plain::headers(log);
    auto reader = std::make_unique<HeaderReader>();  // too big for the stack
    reader->start(log);
    PageMessage message;
    std::size_t n = 0;
    while (read_message(*reader, message)) {
      ASSERT_LT(n, headers.size());
      const std::string& piece = headers[n].subject_piece;
      const bool has_lf = !piece.empty() && piece.back() == '\n';
      EXPECT_EQ(has_lf, message.subject_has_lf) << "message " << n;
      EXPECT_EQ(has_lf ? piece.substr(0, piece.size() - 1) : piece, message.subject())
          << "message " << n;
      ++n;
    }
    EXPECT_EQ(headers.size(), n);
  }
}

// A run kept to some months writes, byte for byte, what the tool writes for a
// log of only the messages dated in them, each from its header block up to the
// next message's, in order; and the picture of a whole run holds each poster's
// messages where a plain count of the log puts them, and the board's in its
// cells and months as the report has them.
TEST(PageScanTest, ThePageCountsAgreeWithThePlainReadingOfTheLog) {
  std::mt19937 random(11);
  std::size_t kept_runs = 0;
  for (int round = 0; round < 12; ++round) {
    const std::string log = plain::random_log(random);
    const std::string data = log.substr(0, log.find('\x1A'));
    std::vector<std::uint64_t> starts;
    const std::vector<plain::Header> headers = plain::headers(log, &starts);
    ASSERT_GT(headers.size(), 100u);

    // Every poster's cells and the asked posters' months, counted plainly: a
    // few posters from a place that moves from round to round, over the
    // months of some years, the rest of their messages outside them.
    std::map<std::string, int> index;
    std::vector<std::vector<std::int64_t>> cells;
    const PictureRequest::PosterMonths asked = {round % 5, 7, (1992 - 1951) * 12 + round,
                                                60};
    std::vector<std::int64_t> months(asked.posters * asked.months);
    std::vector<std::int64_t> outside(asked.posters);
    std::vector<std::int64_t> days(kPictureDays);
    std::set<std::pair<int, int>> written;  // (month, poster)
    std::int64_t in_no_month = 0;
    std::vector<std::uint64_t> restarts;
    for (const plain::Header& h : headers) {
      if (index.count(h.id) == 0 &&
          index.size() < static_cast<std::size_t>(kPosterCapacity)) {
        index.emplace(h.id, static_cast<int>(index.size()));
        cells.emplace_back(kCells);
      }
      const MessageDay day = make_date_stamp(h.yy, h.month, h.day);
      const int poster = index.at(h.id);
      if (h.hour >= 0 && h.hour < kHours)
        cells[poster][day.stamp.weekday * kHours + h.hour] += 1;
      const int month = plain_month(h);
      const int p = poster - asked.first_poster;
      const int m = month - asked.first_month;
      if (p >= 0 && p < asked.posters) {
        if (month >= 0 && m >= 0 && m < asked.months) {
          months[p * asked.months + m] += 1;
        } else {
          outside[p] += 1;
        }
      }
      if (month >= 0) {
        const std::int64_t d = day.day_number - kFirstPictureDay;
        if (d >= 0 && d < kPictureDays) days[d] += 1;
        written.emplace(month, poster);
      } else {
        in_no_month += 1;
      }
      if (h.message_number == 1 && &h != &headers[0]) restarts.push_back(h.end_offset);
    }
    PageRun whole(log, {false, 0, 0, asked});
    const BoardPicture& picture = *whole.picture;
    ASSERT_EQ(static_cast<int>(index.size()), whole.run->table->poster_count);
    for (const auto& [id, p] : index) {
      ASSERT_EQ(std::string_view(id), whole.run->table->records[p].ID.view());
      const std::vector<std::int64_t> got(&picture.poster_cells[p][0][0],
                                          &picture.poster_cells[p][0][0] + kCells);
      ASSERT_EQ(cells[p], got) << "round " << round << ", poster " << p;
    }
    ASSERT_EQ(months,
              std::vector<std::int64_t>(picture.poster_month_counts,
                                        picture.poster_month_counts + months.size()))
        << "round " << round;
    ASSERT_EQ(outside, std::vector<std::int64_t>(
                           picture.poster_messages_outside_months,
                           picture.poster_messages_outside_months + asked.posters))
        << "round " << round;
    ASSERT_EQ(static_cast<std::int64_t>(restarts.size()), picture.restart_count);
    for (std::size_t i = 0; i < restarts.size() && i < kRestartsKept; ++i) {
      ASSERT_EQ(restarts[i], picture.restart_ends[i]) << "round " << round;
    }
    ASSERT_EQ(days, std::vector<std::int64_t>(picture.day_counts,
                                              picture.day_counts + kPictureDays))
        << "round " << round;
    std::vector<std::int64_t> active(kPictureMonths);
    for (const auto& [month, poster] : written) active[month] += 1;
    ASSERT_EQ(active, std::vector<std::int64_t>(picture.active_posters,
                                                picture.active_posters + kPictureMonths))
        << "round " << round;
    ASSERT_EQ(0, picture.left_out_in_no_month);
    // The board's picture counts the report's messages: every hour in its
    // cells, every message in a month or outside them.
    const BoardTally& tally = whole.run->tally;
    std::int64_t in_months = picture.messages_outside_months;
    for (std::int64_t count : picture.month_counts) in_months += count;
    ASSERT_EQ(tally.message_count, in_months) << "round " << round;
    for (int h = 0; h < kHours; ++h) {
      std::int64_t in_cells = 0;
      for (int w = 0; w < kWeekdays; ++w) in_cells += picture.weekday_hour_counts[w][h];
      ASSERT_EQ(tally.hour_counts[h], in_cells) << "round " << round << ", hour " << h;
    }
    // The whole run is the tool's run.
    bdtally::Run* const tool = &run_memory(kCutLog).run;
    std::string tool_progress;
    std::string tool_report;
    testing_helpers::tally(*tool, log, &tool_progress, &tool_report);
    ASSERT_EQ(tool_report, whole.report) << "round " << round;
    ASSERT_EQ(tool_progress, whole.progress) << "round " << round;

    // Periods of one month, of some years, of all the log's months, of none,
    // and of months outside the window, which hold no message.
    const int first = (1990 - 1951) * 12 + static_cast<int>(random() % 120);
    const int last = first + static_cast<int>(random() % 40);
    for (const auto& [from, to] :
         {std::pair{first, last}, std::pair{first, first},
          std::pair{0, kPictureMonths - 1}, std::pair{0, 400}, std::pair{-200, first},
          std::pair{kPictureMonths, 2000}}) {
      std::string cut;
      for (std::size_t i = 0; i < headers.size(); ++i) {
        const int month = plain_month(headers[i]);
        if (month < 0 || month < from || month > to) continue;
        const std::size_t end = i + 1 < headers.size() ? starts[i + 1] : data.size();
        cut += data.substr(starts[i], end - starts[i]);
        kept_runs += 1;
      }
      PageRun kept(log, {true, from, to, {}}, kPeriod);
      ASSERT_EQ(in_no_month, kept.picture->left_out_in_no_month) << "round " << round;
      PageRun of_cut(cut, {}, kCutLog);
      ASSERT_EQ(of_cut.report, kept.report)
          << "round " << round << ", " << from << ".." << to;
      ASSERT_EQ(of_cut.progress, kept.progress) << "round " << round;
    }
  }
  EXPECT_GT(kept_runs, 1000u);
}

// A full table and messages in no month together: the messages of posters
// who came after the table was full are counted whatever their dates, in the
// whole log; a period leaves out those in no month, and counts the rest.
TEST(PageScanTest, MessagesBeyondAFullTableAreCountedInAnyMonthOrNone) {
  std::string log;
  int number = 0;
  const auto add = [&](const std::string& id, const char* date) {
    char block[160];
    std::snprintf(
        block, sizeof block,
        "Message  #%5d  From:  %s Name\r\nTime: %s 10:00:00\r\nSubj: x\r\n\r\nbody\r\n",
        ++number, id.c_str(), date);
    log += block;
  };
  for (int p = 0; p < kPosterCapacity; ++p) add("P" + std::to_string(p), "97/05/10");
  add("Q0", "97/05/11");
  add("Q1", "97/13/01");  // in no month
  add("Q0", "97/00/05");  // in no month
  add("Q2", "97/06/01");
  add("P0", "97/13/02");  // in no month, by a poster of the table
  const int may_1997 = (1997 - 1951) * 12 + 4;

  PageRun whole(log, {});
  ASSERT_EQ(kPosterCapacity, whole.run->table->poster_count);
  EXPECT_EQ(4, whole.picture->messages_without_poster);
  EXPECT_EQ(3, whole.picture->messages_outside_months);
  EXPECT_EQ(0, whole.picture->left_out_in_no_month);

  PageRun kept(log, {true, may_1997, may_1997 + 1, {}}, kPeriod);
  ASSERT_EQ(kPosterCapacity, kept.run->table->poster_count);
  EXPECT_EQ(2, kept.picture->messages_without_poster);  // Q0 in May, Q2 in June
  EXPECT_EQ(3, kept.picture->left_out_in_no_month);
  EXPECT_EQ(0, kept.picture->messages_outside_months);
}

}  // namespace
}  // namespace bdtally
