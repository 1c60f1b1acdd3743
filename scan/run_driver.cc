#include "scan/run_driver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "report/report_writer.h"
#include "report/texts.h"
#include "scan/calendar.h"
#include "scan/header_reader.h"
#include "scan/platform.h"

namespace bdtally {
namespace {

constexpr std::int64_t kProgressEvery = 100;

void write_line(TextOut& out, std::string_view bytes) {
  put(out, bytes);
  put_line_end(out);
}

void write_usage(TextOut& out) {
  write_line(out, kToolTitle.bytes);
  write_notice_line(out);
  put_line_end(out);
  write_line(out, kUsageLine.bytes);
}

// Progress goes out a line at a time, as it happens.
void write_progress(TextOut& progress, std::string_view bytes) {
  write_line(progress, bytes);
  flush(progress);
}

void write_progress_count(TextOut& progress, std::int64_t count) {
  put(progress, "  ");
  put_int(progress, count, 4);
  write_progress(progress, ".");
}

// Large fixed parts of a run, kept off the stack.
LogReader g_log;
RankOrder g_order;
BoardTally g_tally;
TextOut g_stdout;
TextOut g_stderr;

}  // namespace

void fatal_error(std::string_view message) {
  TextOut& out = g_stdout;
  start_writing(out, stdout);
  write_line(out, message);
  flush(out);
  std::exit(1);
}

void tally_and_report(LogReader& log, PosterTable& table, BoardTally& tally,
                      RankOrder& order, TextOut& progress, TextOut& report) {
  write_progress(progress, kScanning.bytes);
  MessageHeader header;
  // Messages come in runs of one day: the date of the one before is reused.
  MessageDay day = make_date_stamp(0, 1, 1);
  std::uint16_t last_yy = 0;
  std::uint8_t last_month = 1;
  std::uint8_t last_day = 1;
  while (next_message_header(log, header)) {
    count_message(tally);
    if (tally.message_count % kProgressEvery == 0) {
      write_progress_count(progress, tally.message_count);
    }
    tally_hour(tally, header.hour);
    if (header.yy != last_yy || header.month != last_month || header.day != last_day) {
      day = make_date_stamp(header.yy, header.month, header.day);
      last_yy = header.yy;
      last_month = header.month;
      last_day = header.day;
    }
    tally_weekday(tally, day.stamp.weekday);
    update_period(tally, day.stamp, day.day_number);
    // The milestone takes the poster number found for this same message, and for
    // message number 1 it overrides the period's start that update_period set.
    int poster_number = find_or_add_poster(table, header.ID.view(), header.HN.view(),
                                           header.is_reply, day.stamp, day.day_number);
    record_milestone(tally, header.message_number, day.stamp, day.day_number,
                     poster_number);
  }
  build_rank_order(table, order);
  write_progress(progress, kWriting.bytes);
  write_report(table, tally, order, report);
  flush(report);
}

int run(int argc, char** argv) {
  use_binary_standard_streams();
  // The table's storage comes first of all, before the command line is read.
  OwnedPosterTable table(create_poster_table());
  if (table == nullptr) fatal_error("Too few memory.");

  start_writing(g_stdout, stdout);
  start_writing(g_stderr, stderr);
  if (argc < 2) {
    write_usage(g_stdout);
    flush(g_stdout);
    return 0;
  }
  reset_tally(g_tally);
  std::FILE* file = open_log_file(argv[1]);
  if (file == nullptr) fatal_error("Open error.");
  start_reading(g_log, file);

  tally_and_report(g_log, *table, g_tally, g_order, g_stderr, g_stdout);
  std::fclose(file);

  // A report that did not reach its file, or a log not read to its end, must
  // not end as a success.
  int status = 0;
  if (g_log.read_failed) {
    write_line(g_stderr, "Read error.");
    status = 1;
  }
  if (g_stdout.failed) {
    write_line(g_stderr, "Write error.");
    status = 1;
  }
  flush(g_stderr);
  return status;
}

}  // namespace bdtally
