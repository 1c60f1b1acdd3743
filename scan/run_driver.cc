#include "scan/run_driver.h"

#include <chrono>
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

// The first and the last progress line go out at once.
void write_progress(TextOut& progress, std::string_view bytes) {
  write_line(progress, bytes);
  flush(progress);
}

// Count lines go out when a tenth of a second has passed since the last went:
// on a fast run a write for each of them would cost more than the counting, and
// a terminal shows no difference.
constexpr std::chrono::milliseconds kProgressPause{100};

void write_progress_count(TextOut& progress, std::int64_t count,
                          std::chrono::steady_clock::time_point& last_flush) {
  put(progress, "  ");
  put_int(progress, count, 4);
  write_line(progress, ".");
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  if (now - last_flush >= kProgressPause) {
    flush(progress);
    last_flush = now;
  }
}

// The tool's one run, kept off the stack.
Run g_run;

}  // namespace

void fatal_error(std::string_view message) {
  // The run's standard output, started before anything can fail.
  TextOut& out = g_run.report;
  write_line(out, message);
  flush(out);
  std::exit(1);
}

namespace {

// An accepted header held while the next one is read.
struct HeldMessage {
  MessageHeader header;
  PosterLookup lookup;
};

bool read_message(HeaderReader& log, const PosterTable& table, HeldMessage& message) {
  if (!log.next_message_header(message.header)) return false;
  message.lookup = start_lookup(table, message.header.ID);
  return true;
}

// The date of the message before, reused: messages come in runs of one day.
struct DateCache {
  MessageDay day = make_date_stamp(0, 1, 1);
  std::uint16_t yy = 0;
  std::uint8_t month = 1;
  std::uint8_t day_of_month = 1;

  const MessageDay& of(const MessageHeader& header) {
    if (header.yy != yy || header.month != month || header.day != day_of_month) {
      day = make_date_stamp(header.yy, header.month, header.day);
      yy = header.yy;
      month = header.month;
      day_of_month = header.day;
    }
    return day;
  }
};

// The steps for one message, always in this order.
void take_message(const HeldMessage& message, DateCache& dates, PosterTable& table,
                  BoardTally& tally, BoardPicture* picture, TextOut& progress,
                  std::chrono::steady_clock::time_point& last_flush) {
  const MessageHeader& header = message.header;
  count_message(tally);
  if (tally.message_count % kProgressEvery == 0) {
    write_progress_count(progress, tally.message_count, last_flush);
  }
  tally_hour(tally, header.hour);
  const MessageDay& day = dates.of(header);
  tally_weekday(tally, day.stamp.weekday);
  if (picture != nullptr) add_to_picture(*picture, day.stamp, header.hour);
  update_period(tally, day.stamp, day.day_number);
  // The milestone takes the poster number found for this same message, and for
  // message number 1 it overrides the period's start that update_period set.
  int poster_number = find_or_add_poster(table, message.lookup, header.HN,
                                         header.is_reply, day.stamp, day.day_number);
  record_milestone(tally, header.message_number, day.stamp, day.day_number,
                   poster_number);
}

}  // namespace

bool obtain_poster_table(Run& run, const SipKey& hash_key) {
  run.table.reset(create_poster_table(hash_key));
  return run.table != nullptr;
}

void start_run(Run& run, std::string* progress, std::string* report) {
  clear_poster_table(*run.table);
  reset_tally(run.tally);
  if (run.picture != nullptr) reset_picture(*run.picture);
  start_writing(run.progress, progress);
  start_writing(run.report, report);
}

void start_run_in_memory(Run& run, std::string_view log, std::string* progress,
                         std::string* report) {
  start_run(run, progress, report);
  run.log.start(log);
}

void tally_and_report(Run& run) {
  HeaderReader& log = run.log;
  PosterTable& table = *run.table;
  BoardTally& tally = run.tally;
  TextOut& progress = run.progress;
  write_progress(progress, kScanning.bytes);
  std::chrono::steady_clock::time_point last_flush = std::chrono::steady_clock::now();
  // A message is taken in once the next two headers have been read: its index
  // entry, asked for when its header was read, and then its poster's record
  // have arrived by then, and reading went on meanwhile instead of waiting for
  // memory. The messages are still taken in one by one, in the order of the log.
  constexpr unsigned kHeld = 3;
  constexpr unsigned kSlots = 4;  // a power of two above kHeld, for the masks
  HeldMessage held[kSlots];
  DateCache dates;
  unsigned count = 0;  // messages held
  unsigned first = 0;  // the oldest of them
  bool more = true;
  for (;;) {
    while (more && count < kHeld) {
      HeldMessage& next = held[(first + count) % kSlots];
      more = read_message(log, table, next);
      if (more) {
        if (count > 0) fetch_record(table, held[(first + count - 1) % kSlots].lookup);
        ++count;
      }
    }
    if (count == 0) break;
    take_message(held[first], dates, table, tally, run.picture, progress, last_flush);
    first = (first + 1) % kSlots;
    --count;
  }
  build_rank_order(table, run.order);
  write_progress(progress, kWriting.bytes);
  write_report(table, tally, run.order, run.report);
  flush(run.report);
}

int run(int argc, char** argv) { return run(argc, argv, stdout, stderr); }

int run(int argc, char** argv, std::FILE* out, std::FILE* err) {
  use_binary_standard_streams();
  Run& run = g_run;
  start_writing(run.report, out);
  start_writing(run.progress, err);
  // The table's storage comes first of all, before the command line is read. Its
  // index is keyed afresh for every run, so that no one can choose IDs that
  // crowd into one part of it.
  if (!obtain_poster_table(run, {random_word(), random_word()})) {
    fatal_error("Too few memory.");
  }
  int status = 0;
  if (argc < 2) {
    write_usage(run.report);
  } else {
    reset_tally(run.tally);
    std::FILE* file = open_log_file(argc, argv);
    if (file == nullptr) fatal_error("Open error.");
    run.log.start(file);
    tally_and_report(run);
    std::fclose(file);
    // A log not read to its end must not end as a success.
    if (run.log.read_failed()) {
      write_line(run.progress, "Read error.");
      status = 1;
    }
  }
  // Nor may a report or usage text that did not reach its file whole, whether a
  // write, the last flush or the close told so.
  finish_writing(run.report);
  if (run.report.failed()) {
    write_line(run.progress, "Write error.");
    status = 1;
  }
  flush(run.progress);
  return status;
}

}  // namespace bdtally
