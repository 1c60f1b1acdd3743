// libFuzzer harness: the whole run over arbitrary bytes held in memory, from the
// reader through the calendar, tallies and ranking to the report in a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scan/run_driver.h"

namespace {

bdtally::LogReader g_log;
bdtally::BoardTally g_tally;
bdtally::RankOrder g_order;
bdtally::TextOut g_progress;
bdtally::TextOut g_report;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bdtally;
  // One table for every input, emptied each time: a fresh one per input would
  // spend most of the fuzzer's time in the allocator.
  static PosterTable* table = create_poster_table();
  if (table == nullptr) std::abort();
  clear_poster_table(*table);
  std::string progress;
  std::string report;
  start_writing(g_progress, &progress);
  start_writing(g_report, &report);
  reset_tally(g_tally);
  start_reading(g_log, std::string_view(reinterpret_cast<const char*>(data), size));

  tally_and_report(g_log, *table, g_tally, g_order, g_progress, g_report);

  // Whatever the log held, the report is whole: it ends with the banner.
  static const std::string_view kEnd = "\r\n\r\n";
  if (report.size() < kEnd.size() ||
      report.compare(report.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    std::abort();
  }
  return 0;
}
