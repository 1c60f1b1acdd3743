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

// The messages of the log, read a little ahead of the one taken in. A message is
// given once the next two headers have been read: its index entry, asked for
// when its header was read, and then its poster's record have arrived by then,
// and reading went on meanwhile instead of waiting for memory. The messages are
// still given one by one, in the order of the log.
class LookAhead {
 public:
  LookAhead(HeaderReader& log, const PosterTable& table) : log_(log), table_(table) {}

  /// The next message, valid until the next call; null at the end of the log.
  const HeldMessage* next() {
    // The counts in locals while the log is read: the held messages' memory is
    // handed to the reader, and the counts beside it would be reloaded after
    // every store the reading makes.
    unsigned first = first_;
    unsigned count = count_;
    bool more = more_;
    if (given_) {
      first = (first + 1) % kSlots;
      --count;
    }
    while (more && count < kHeld) {
      more = read_message(log_, table_, held_[(first + count) % kSlots]);
      if (more) {
        if (count > 0) fetch_record(table_, held_[(first + count - 1) % kSlots].lookup);
        ++count;
      }
    }
    first_ = first;
    count_ = count;
    more_ = more;
    given_ = count > 0;
    return given_ ? &held_[first] : nullptr;
  }

 private:
  static constexpr unsigned kHeld = 3;
  static constexpr unsigned kSlots = 4;  // a power of two above kHeld, for the masks

  HeaderReader& log_;
  const PosterTable& table_;
  HeldMessage held_[kSlots];
  unsigned first_ = 0;  // the oldest message held
  unsigned count_ = 0;  // messages held
  bool more_ = true;    // the log has not ended
  bool given_ = false;  // the oldest has been given
};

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
  const MessageDay& day = dates.of(header);
  // A picture kept to some months takes the others out of the run altogether.
  if (picture != nullptr && !in_picture_period(*picture, day.stamp)) return;
  count_message(tally);
  if (tally.message_count % kProgressEvery == 0) {
    write_progress_count(progress, tally.message_count, last_flush);
  }
  tally_hour(tally, header.hour);
  tally_weekday(tally, day.stamp.weekday);
  update_period(tally, day.stamp, day.day_number);
  // The milestone takes the poster number found for this same message, and for
  // message number 1 it overrides the period's start that update_period set.
  int poster_number = find_or_add_poster(table, message.lookup, header.HN,
                                         header.is_reply, day.stamp, day.day_number);
  record_milestone(tally, header.message_number, day.stamp, day.day_number,
                   poster_number);
  if (picture != nullptr) {
    add_to_picture(*picture,
                   {day.stamp, header.hour, poster_number, header.message_number,
                    header.data_offset, tally.message_count == 1});
  }
}

}  // namespace

bool obtain_poster_table(Run& run, const SipKey& hash_key) {
  run.table.reset(create_poster_table(hash_key));
  return run.table != nullptr;
}

namespace {

// Outputs collected in strings, or written to files.
template <typename Output>
void start_run_on(Run& run, Output progress, Output report) {
  clear_poster_table(*run.table);
  reset_tally(run.tally);
  if (run.picture != nullptr) reset_picture(*run.picture, run.picture->request);
  start_writing(run.progress, progress);
  start_writing(run.report, report);
}

}  // namespace

void start_run(Run& run, std::string* progress, std::string* report) {
  start_run_on(run, progress, report);
}

void start_run(Run& run, std::FILE* progress, std::FILE* report) {
  start_run_on(run, progress, report);
}

void start_run_in_memory(Run& run, std::string_view log, std::string* progress,
                         std::string* report) {
  start_run(run, progress, report);
  run.log.start(log);
}

void tally_and_report(Run& run) {
  write_progress(run.progress, kScanning.bytes);
  std::chrono::steady_clock::time_point last_flush = std::chrono::steady_clock::now();
  LookAhead messages(run.log, *run.table);
  DateCache dates;
  while (const HeldMessage* message = messages.next()) {
    take_message(*message, dates, *run.table, run.tally, run.picture, run.progress,
                 last_flush);
  }
  build_rank_order(*run.table, run.order);
  write_progress(run.progress, kWriting.bytes);
  write_report(*run.table, run.tally, run.order, run.report);
  flush(run.report);
}

int finish_run(Run& run, std::FILE* log) {
  int status = 0;
  if (log == nullptr) {
    write_usage(run.report);
  } else {
    run.log.start(log);
    tally_and_report(run);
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

int run(int argc, char** argv) { return run(argc, argv, stdout, stderr); }

int run(int argc, char** argv, std::FILE* out, std::FILE* err) {
  use_binary_standard_streams();
  Run& run = g_run;
  // Where a fatal message goes, from the first step on.
  start_writing(run.report, out);
  // The table's storage comes first of all, before the command line is read. Its
  // index is keyed afresh for every run, so that no one can choose IDs that
  // crowd into one part of it.
  if (!obtain_poster_table(run, {random_word(), random_word()})) {
    fatal_error("Too few memory.");
  }
  std::FILE* log = nullptr;
  if (argc >= 2) {
    start_run(run, err, out);
    log = open_log_file(argc, argv);
    if (log == nullptr) fatal_error("Open error.");
  } else {
    start_writing(run.progress, err);
  }
  int status = finish_run(run, log);
  if (log != nullptr) std::fclose(log);
  return status;
}

}  // namespace bdtally
