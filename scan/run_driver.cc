#include "scan/run_driver.h"

#include <cstdio>
#include <cstdlib>

#include "base/platform.h"
#include "report/report_writer.h"
#include "report/texts.h"
#include "scan/look_ahead.h"

namespace bdtally {
namespace {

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

// The end of the files' writing: a report or usage text that did not reach its
// file whole, whether a write, the last flush or the close told so, must not
// end as a success either.
int close_outputs(Run& run, int status) {
  finish_writing(run.report);
  if (run.report.failed()) {
    write_line(run.errors, "Write error.");
    status = 1;
  }
  flush(run.errors);
  return status;
}

// The tool's one run, kept off the stack.
Run g_run;

}  // namespace

void fatal_error(TextOut& out, std::string_view message) {
  write_line(out, message);
  flush(out);
  std::exit(1);
}

bool obtain_poster_table(Run& run, const SipKey& hash_key) {
  run.table.reset(create_poster_table(hash_key));
  return run.table != nullptr;
}

void reset_run(Run& run) {
  clear_poster_table(*run.table);
  reset_tally(run.tally);
}

int take_message(Run& run, const MessageHeader& header) {
  BoardTally& tally = run.tally;
  count_message(tally);
  run.progress.counted(tally.message_count);
  tally_hour(tally, header.hour);
  const MessageDay& day = run.dates.of(header.yy, header.month, header.day);
  tally_weekday(tally, day.stamp.weekday);
  update_period(tally, day.stamp, day.day_number);
  // The milestone takes the poster number found for this same message, and for
  // message number 1 it overrides the period's start that update_period set.
  const int poster_number = find_or_add_poster(
      *run.table, header.ID, header.HN, header.is_reply, day.stamp, day.day_number);
  record_milestone(tally, header.message_number, day.stamp, day.day_number,
                   poster_number);
  return poster_number;
}

bool LogScan::take_messages() {
  // The look-ahead is a local of the loop, not a member beside the Run: kept
  // in this frame the compiler keeps more of the loop in registers (a member
  // cost 1.5 % more instructions on the benchmark log).
  LookAhead<PosterTable> messages(run_.headers, *run_.table);
  while (const MessageHeader* header = messages.next()) take_message(run_, *header);
  return false;
}

void write_run_report(Run& run) {
  build_rank_order(*run.table, run.order);
  run.progress.writing();
  write_report(*run.table, run.tally, run.order, run.report);
}

int run(int argc, char** argv, std::FILE* out, std::FILE* err) {
  use_binary_standard_streams();
  Run& run = g_run;
  start_writing(run.report, out);
  start_writing(run.errors, err);

  // Start-up: the table's storage first of all, before the command line is
  // read, its index keyed afresh for every run so that no one can choose IDs
  // that crowd into one part of it; then the usage text, or the log.
  if (!obtain_poster_table(run, {random_word(), random_word()})) {
    fatal_error(run.report, "Too few memory.");
  }
  if (argc < 2) {
    write_usage(run.report);
    return close_outputs(run, 0);
  }
  reset_run(run);
  std::FILE* log_file = open_log_file(argc, argv);
  if (log_file == nullptr) fatal_error(run.report, "Open error.");
  run.headers.start(log_file);

  // The scan, the rank order and the report.
  LogScan scan(run);
  scan_and_report(run, scan);

  // Closing and release. A log not read to its end must not end as a success.
  int status = 0;
  if (run.headers.read_failed()) {
    write_line(run.errors, "Read error.");
    status = 1;
  }
  std::fclose(log_file);
  status = close_outputs(run, status);
  run.table.reset();
  return status;
}

}  // namespace bdtally
