#include "scan/run_driver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "report/report_writer.h"
#include "report/texts.h"
#include "scan/calendar.h"
#include "scan/header_reader.h"
#include "scan/look_ahead.h"
#include "scan/platform.h"
#include "scan/progress_lines.h"
#if defined(BDTALLY_READ_AHEAD)
#include "scan/read_ahead.h"
#endif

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

// The tool's one run, kept off the stack.
Run g_run;

// The steps for one message, always in this order.
void take_message(const HeldMessage& message, DateCache& dates, PosterTable& table,
                  BoardTally& tally, BoardPicture* picture, ProgressLines& progress) {
  const MessageHeader& header = message.header;
  const MessageDay& day = dates.of(header.yy, header.month, header.day);
  // A picture kept to some months takes the others out of the run altogether.
  if (picture != nullptr && !in_picture_period(*picture, day.stamp)) return;
  count_message(tally);
  progress.counted(tally.message_count);
  tally_hour(tally, header.hour);
  tally_weekday(tally, day.stamp.weekday);
  update_period(tally, day.stamp, day.day_number);
  // The milestone takes the poster number found for this same message, and for
  // message number 1 it overrides the period's start that update_period set.
  int poster_number = find_or_add_poster(table, header.ID, message.lookup, header.HN,
                                         header.is_reply, day.stamp, day.day_number);
  record_milestone(tally, header.message_number, day.stamp, day.day_number,
                   poster_number);
  if (picture != nullptr) {
    add_to_picture(*picture,
                   {day.stamp, header.hour, poster_number, header.message_number,
                    header.data_offset, tally.message_count == 1});
  }
}

// Takes the next messages of the log, a few thousand at most; false once it has
// ended. A WebAssembly engine first runs the code it compiled quickly and puts
// its optimised code in place only when a function is entered anew, so the loop
// over the messages is a function of its own, entered again and again: one
// loop over the whole log would run the quick code to its end.
[[gnu::noinline]] bool take_messages(LookAhead& messages, DateCache& dates, Run& run,
                                     ProgressLines& progress) {
  constexpr int kMessagesPerCall = 4096;
  for (int taken = 0; taken < kMessagesPerCall; ++taken) {
    const HeldMessage* message = messages.next();
    if (message == nullptr) return false;
    take_message(*message, dates, *run.table, run.tally, run.picture, progress);
  }
  return true;
}

// Outputs collected in strings, or written to files.
template <typename Output>
void start_run_on(Run& run, Output progress, Output report) {
  clear_poster_table(*run.table);
  reset_tally(run.tally);
  if (run.picture != nullptr) reset_picture(*run.picture, run.picture->request);
  start_writing(run.progress, progress);
  start_writing(run.report, report);
}

// The end of the files' writing: a report or usage text that did not reach its
// file whole, whether a write, the last flush or the close told so, must not
// end as a success either.
int close_outputs(Run& run, int status) {
  finish_writing(run.report);
  if (run.report.failed()) {
    write_line(run.progress, "Write error.");
    status = 1;
  }
  flush(run.progress);
  return status;
}

#if defined(BDTALLY_READ_AHEAD)
// A regular file is read a few blocks ahead on a thread of its own while the
// scan is the slower, so that the system's copying of it overlaps the scan. A
// pipe or a terminal is read in turn (null here): a read ahead there could wait
// on bytes that the run never needs, after the 0x1A that ends the data. Null
// too on one processor (or a process kept to one), which cannot read and scan
// at once, and when there is no memory for it.
std::unique_ptr<ReadAhead> read_ahead(std::FILE* log) {
  if (!is_regular_file(log) || usable_processors() == 1) return nullptr;
  std::unique_ptr<ReadAhead> ahead(new (std::nothrow) ReadAhead);
  if (ahead != nullptr) ahead->start(file_blocks(log));
  return ahead;
}
#endif

}  // namespace

void fatal_error(std::string_view message) {
  // The run's standard output, started before anything can fail.
  TextOut& out = g_run.report;
  write_line(out, message);
  flush(out);
  std::exit(1);
}

bool obtain_poster_table(Run& run, const SipKey& hash_key) {
  run.table.reset(create_poster_table(hash_key));
  return run.table != nullptr;
}

void start_run(Run& run, std::string* progress, std::string* report) {
  start_run_on(run, progress, report);
}

void start_run(Run& run, std::FILE* progress, std::FILE* report) {
  start_run_on(run, progress, report);
}

void tally_and_report(Run& run) {
  ProgressLines progress(run.progress);
  progress.scanning();
  LookAhead messages(run.log, *run.table);
  DateCache dates;
  while (take_messages(messages, dates, run, progress)) {
  }
  build_rank_order(*run.table, run.order);
  progress.writing();
  write_report(*run.table, run.tally, run.order, run.report);
  flush(run.report);
}

int tally_log_file(Run& run, std::FILE* log) {
#if defined(BDTALLY_READ_AHEAD)
  // Its thread ends with it, before the caller closes the file.
  const std::unique_ptr<ReadAhead> ahead = read_ahead(log);
  if (ahead != nullptr) {
    run.log.start(ahead->source());
  } else {
    run.log.start(log);
  }
#else
  run.log.start(log);
#endif
  tally_and_report(run);
  // A log not read to its end must not end as a success.
  int status = 0;
  if (run.log.read_failed()) {
    write_line(run.progress, "Read error.");
    status = 1;
  }
  return close_outputs(run, status);
}

int run(int argc, char** argv, std::FILE* out, std::FILE* err) {
  use_binary_standard_streams();
  Run& run = g_run;
  // Start-up. Where a fatal message goes, from the first step on; then the
  // table's storage, first of all, before the command line is read, its index
  // keyed afresh for every run so that no one can choose IDs that crowd into
  // one part of it; then the usage text, or the log.
  start_writing(run.report, out);
  if (!obtain_poster_table(run, {random_word(), random_word()})) {
    fatal_error("Too few memory.");
  }
  start_run(run, err, out);
  if (argc < 2) {
    write_usage(run.report);
    return close_outputs(run, 0);
  }
  std::FILE* log = open_log_file(argc, argv);
  if (log == nullptr) fatal_error("Open error.");
  // The scan and the report, and the status they end with.
  const int status = tally_log_file(run, log);
  std::fclose(log);
  return status;
}

}  // namespace bdtally
