// One run of the tool: start-up, the scan over the log, the ranking, the report.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "report/text_out.h"
#include "scan/header_reader.h"
#include "stats/board_picture.h"
#include "stats/board_tally.h"
#include "stats/poster_table.h"
#include "stats/rank_order.h"

namespace bdtally {

/// Everything one run works with but the log's file. Large and fixed: the tool
/// keeps its one run in static storage, tests and the fuzzer keep theirs on the
/// heap.
struct Run {
  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  OwnedPosterTable table;
  HeaderReader log;
  BoardTally tally;
  RankOrder order;
  TextOut progress;  // standard error: the progress lines
  TextOut report;    // standard output
  /// Counted too when set, message by message, and kept to its request's
  /// months; the tool itself has none.
  BoardPicture* picture = nullptr;
};

/// The first step of a run: the storage of the whole poster table, its index
/// keyed by `hash_key`. False when the storage is not there.
bool obtain_poster_table(Run& run, const SipKey& hash_key);

/// Readies a run whose table is there, its outputs collected in `progress` and
/// `report` or written to those files: the table emptied, the tally (and the
/// picture, if any, with its request kept) at its start values. Its log is
/// started apart (run.log.start).
void start_run(Run& run, std::string* progress, std::string* report);
void start_run(Run& run, std::FILE* progress, std::FILE* report);

/// Everything after the log is open: the scan, with progress lines, then the
/// ranking and the report, flushed.
void tally_and_report(Run& run);

/// The scan of `log`, which the caller opened and closes, and the report, then
/// the close of the report's file. Gives the exit status: 1 after a read error
/// of the log ("Read error.") or a failed write or close of the report ("Write
/// error."), else 0. REQUIRES: the run started on files.
int tally_log_file(Run& run, std::FILE* log);

/// Writes `message` and a line end on the run's standard output and ends the
/// process with status 1.
[[noreturn]] void fatal_error(std::string_view message);

/// The whole run for a command line, `out` as standard output, which it closes
/// at the end, and `err` as standard error; gives the exit status.
int run(int argc, char** argv, std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace bdtally
