// libFuzzer harness: the whole run over arbitrary bytes held in memory, from the
// reader through the calendar, tallies and ranking to the report in a buffer,
// and the header reader held to the plain reading of the rules on the same bytes;
// then the browser page's run over them, with everything it counts beside the
// run (the pictures, the messages' lengths, the topics), whose report must be
// the tool's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scan/run_driver.h"
#include "tests/helpers.h"
#include "tests/plain_reader.h"
#include "web/core/board_picture.h"
#include "web/core/message_lengths.h"
#include "web/core/page_scan.h"
#include "web/core/topics.h"

namespace {

// Every header the reader gives is the one the plain reading gives, in order.
void check_headers(std::string_view bytes) {
  using namespace bdtally;
  static HeaderReader* reader = new HeaderReader;
  reader->start(bytes);
  std::vector<plain::Header> expected = plain::headers(std::string(bytes));
  std::size_t at = 0;
  MessageHeader h;
  while (reader->next_message_header(h)) {
    const plain::Header got = testing_helpers::as_plain(h, reader->data_offset());
    if (at == expected.size() || !(expected[at] == got)) std::abort();
    ++at;
  }
  if (at != expected.size()) std::abort();
}

// The page's run over `bytes`, in tables obtained once, as the page's core
// keeps them; gives its report.
std::string page_report(std::string_view bytes) {
  using namespace bdtally;
  struct Tables {
    Run run;
    BoardPicture picture;
    MessageLengths lengths;
    TopicTable topics;
  };
  static Tables* tables = [] {
    Tables* made = new Tables;
    if (!obtain_poster_table(made->run, {3, 4})) std::abort();
    return made;
  }();
  Run& run = tables->run;
  reset_run(run);
  reset_picture(tables->picture, PictureRequest{});
  reset_lengths(tables->lengths);
  reset_topics(tables->topics, {5, 6});
  std::string progress;
  std::string report;
  start_writing(run.errors, &progress);
  start_writing(run.report, &report);
  run.headers.start(bytes);
  PageScan scan(run, tables->picture, tables->lengths, tables->topics);
  scan_and_report(run, scan);
  flush(run.report);
  flush(run.errors);
  // The bodies are text of the log, which holds no more than its bytes.
  if (tables->lengths.bytes > static_cast<std::int64_t>(bytes.size())) std::abort();
  return report;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bdtally;
  // One run for every input, emptied each time: a fresh table per input would
  // spend most of the fuzzer's time in the allocator.
  static Run* run = [] {
    Run* made = new Run;
    if (!obtain_poster_table(*made, {1, 2})) std::abort();
    return made;
  }();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_headers(bytes);
  std::string progress;
  std::string report;
  testing_helpers::tally(*run, bytes, &progress, &report);

  // Whatever the log held, the report is whole: it ends with the banner.
  static const std::string_view kEnd = "\r\n\r\n";
  if (report.size() < kEnd.size() ||
      report.compare(report.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    std::abort();
  }
  if (page_report(bytes) != report) std::abort();
  return 0;
}
