// One run of the tool: start-up, the scan over the log, the ranking, the report.
#pragma once

#include <cstdio>
#include <string_view>

#include "base/text_out.h"
#include "scan/calendar.h"
#include "scan/header_reader.h"
#include "scan/progress_lines.h"
#include "stats/board_tally.h"
#include "stats/poster_table.h"
#include "stats/rank_order.h"

namespace bdtally {

/// Everything one run works with but the log's file. Large and fixed: the tool
/// keeps its one run in static storage, tests and other front ends keep theirs
/// on the heap.
struct Run {
  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  OwnedPosterTable table;
  HeaderReader headers;
  BoardTally tally;
  RankOrder order;
  DateCache dates;
  TextOut errors;  // standard error: the progress lines, and a read or write error
  ProgressLines progress{errors};
  TextOut report;  // standard output
};

/// The first step of a run: the storage of the whole poster table, its index
/// keyed by `hash_key`. False when the storage is not there.
bool obtain_poster_table(Run& run, const SipKey& hash_key);

/// The table emptied and the tally at its start values, for a run whose table
/// is there. Its log is started apart (run.headers.start).
void reset_run(Run& run);

/// The steps of the scan for one accepted message, always in this order: the
/// message counted (and a progress line after every 100th), its hour, its date
/// and weekday, the period, its poster, its milestone. Gives the message's
/// poster_number, 0 when the poster table had no room for a new poster.
int take_message(Run& run, const MessageHeader& header);

/// The tool's scan: take_message for every accepted message of the log, in
/// order, read ahead so that each poster's lookup finds its memory at hand.
class LogScan {
 public:
  explicit LogScan(Run& run) : run_(run) {}

  /// Takes every message of the log; false, as the log has then ended.
  bool take_messages();

 private:
  Run& run_;
};

/// The steps of scan_and_report after the scan.
void write_run_report(Run& run);

/// The steps after the start of a run's log, in this order: "集計中.", the
/// scan, the rank order, "出力中." and the report, written to run.report but not
/// flushed. The scan is `scan.take_messages()` until it gives false, each call
/// taking the next messages by take_message: the tool's LogScan, or another
/// front end's own loop around the same step.
template <typename Scan>
void scan_and_report(Run& run, Scan& scan) {
  run.progress.scanning();
  while (scan.take_messages()) {
  }
  write_run_report(run);
}

/// Writes `message` and a line end on `out` and ends the process with status 1.
[[noreturn]] void fatal_error(TextOut& out, std::string_view message);

/// The whole run for a command line, `out` as standard output, which it closes
/// at the end, and `err` as standard error; gives the exit status: 0, or 1
/// after "Too few memory.", "Open error.", a read error of the log ("Read
/// error.") or a failed write or close of standard output ("Write error.").
int run(int argc, char** argv, std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace bdtally
