// libFuzzer harness: the whole run over arbitrary bytes held in memory, from the
// reader through the calendar, tallies and ranking to the report in a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "scan/run_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bdtally;
  // One run for every input, emptied each time: a fresh table per input would
  // spend most of the fuzzer's time in the allocator.
  static Run* run = [] {
    Run* made = new Run;
    if (!obtain_poster_table(*made, {1, 2})) std::abort();
    return made;
  }();
  std::string progress;
  std::string report;
  start_run_in_memory(*run, std::string_view(reinterpret_cast<const char*>(data), size),
                      &progress, &report);
  tally_and_report(*run);

  // Whatever the log held, the report is whole: it ends with the banner.
  static const std::string_view kEnd = "\r\n\r\n";
  if (report.size() < kEnd.size() ||
      report.compare(report.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    std::abort();
  }
  return 0;
}
