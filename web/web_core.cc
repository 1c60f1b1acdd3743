// The tool's core for the browser page, built as a WASI reactor: the page hands
// it the bytes of the chosen logs a block at a time and reads back the report,
// the tool's standard output byte for byte, and the numbers its pictures draw.
// Every rule of the log and of the report is the tool's own, in Run; this file
// only joins the files and answers the page's questions.
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "scan/platform.h"
#include "scan/run_driver.h"

// What the page gives the core (module "bdtally").
extern "C" {
/// Copies up to `capacity` further bytes of file `file` to `into`; gives how
/// many, 0 at the file's end, or -1 when the file cannot be read.
__attribute__((import_module("bdtally"), import_name("read_file"))) std::int32_t
page_read_file(std::int32_t file, char* into, std::int32_t capacity);
/// Told before every block: the messages counted so far.
__attribute__((import_module("bdtally"), import_name("messages_counted"))) void
page_messages_counted(double messages);
}

namespace bdtally {
namespace {

// The longest report a run can write: the fixed sections and the history in
// a few KiB, and a row for each of at most 10,000 posters of at most 30 bytes
// of ID, 30 of HN and 19 digits for each count. Kept in one string obtained at
// the start, so that the core's memory does not grow while the log is read.
constexpr std::size_t kMostReportBytes = 2 * 1024 * 1024;

struct PageRun {
  Run run;
  BoardPicture picture;
  std::string progress;  // the tool's standard error, handed on as a count
  std::string report;
  std::vector<double> data_bytes;  // of each file, up to its first 0x1A
  std::int32_t file = 0;           // the file being read
};

PageRun* g_page = nullptr;

// The files one after the other, each up to its first 0x1A and none of it
// after: the way the host's own system joins text files, so that the
// report is what the tool writes for the files joined that way.
std::string_view next_joined_block(void*, char* buffer, bool& failed) {
  PageRun& page = *g_page;
  page.progress.clear();
  page_messages_counted(static_cast<double>(page.run.tally.message_count));
  std::size_t used = 0;
  const std::int32_t files = static_cast<std::int32_t>(page.data_bytes.size());
  while (used < kBlockBytes && page.file < files) {
    std::int32_t got = page_read_file(page.file, buffer + used,
                                      static_cast<std::int32_t>(kBlockBytes - used));
    if (got < 0) {
      failed = true;
      break;
    }
    if (got == 0) {
      ++page.file;
      continue;
    }
    const void* end =
        std::memchr(buffer + used, kEndOfText, static_cast<std::size_t>(got));
    if (end != nullptr)
      got = static_cast<std::int32_t>(static_cast<const char*>(end) - (buffer + used));
    page.data_bytes[page.file] += got;
    used += static_cast<std::size_t>(got);
    if (end != nullptr) ++page.file;
  }
  return std::string_view(buffer, used);
}

const PosterRecord& ranked(std::int32_t place) {
  const Run& run = g_page->run;
  return run.table->records[run.order.entries[place - 1]];
}

}  // namespace
}  // namespace bdtally

using bdtally::g_page;

extern "C" {

/// Readies a run over `file_count` files: false when the poster table's storage
/// is not there (the tool's "Too few memory.").
__attribute__((export_name("bdtally_start"))) bool bdtally_start(
    std::int32_t file_count) {
  using namespace bdtally;
  if (g_page == nullptr) {
    g_page = new (std::nothrow) PageRun;
    if (g_page == nullptr) return false;
    g_page->run.picture = &g_page->picture;
    g_page->report.reserve(kMostReportBytes);
    // The progress lines between two blocks, flushed at most a buffer at a time.
    g_page->progress.reserve(2 * kOutBufferBytes);
  }
  PageRun& page = *g_page;
  // Keyed afresh for every run, as the tool's index is.
  if (!obtain_poster_table(page.run, {random_word(), random_word()})) return false;
  start_run(page.run, &page.progress, &page.report);
  page.data_bytes.assign(static_cast<std::size_t>(file_count), 0);
  page.file = 0;
  page.run.log.start(BlockSource{next_joined_block, nullptr});
  return true;
}

/// The scan, the ranking and the report; gives the tool's exit status: 1 when
/// a file could not be read to its end (the tool's "Read error."), else 0.
__attribute__((export_name("bdtally_run"))) std::int32_t bdtally_run() {
  bdtally::tally_and_report(g_page->run);
  return g_page->run.log.read_failed() ? 1 : 0;
}

__attribute__((export_name("bdtally_report"))) const char* bdtally_report() {
  return g_page->report.data();
}
__attribute__((export_name("bdtally_report_size"))) std::int32_t bdtally_report_size() {
  return static_cast<std::int32_t>(g_page->report.size());
}

/// The bytes of file `file` that were read as data, up to its first 0x1A.
__attribute__((export_name("bdtally_data_bytes"))) double bdtally_data_bytes(
    std::int32_t file) {
  return g_page->data_bytes[static_cast<std::size_t>(file)];
}

__attribute__((export_name("bdtally_message_count"))) double bdtally_message_count() {
  return static_cast<double>(g_page->run.tally.message_count);
}
__attribute__((export_name("bdtally_poster_count"))) std::int32_t bdtally_poster_count() {
  return g_page->run.table->poster_count;
}

/// The breakdown as the report has it, and the weekday-by-hour cells beneath it.
__attribute__((export_name("bdtally_weekday_count"))) double bdtally_weekday_count(
    std::int32_t weekday) {
  return static_cast<double>(g_page->run.tally.weekday_counts[weekday]);
}
__attribute__((export_name("bdtally_hour_count"))) double bdtally_hour_count(
    std::int32_t hour) {
  return static_cast<double>(g_page->run.tally.hour_counts[hour]);
}
__attribute__((export_name("bdtally_cell_count"))) double bdtally_cell_count(
    std::int32_t weekday, std::int32_t hour) {
  return static_cast<double>(g_page->picture.weekday_hour_counts[weekday][hour]);
}

/// Messages of month `month` from January 1951 on, and those in none of them.
__attribute__((export_name("bdtally_month_count"))) double bdtally_month_count(
    std::int32_t month) {
  return static_cast<double>(g_page->picture.month_counts[month]);
}
__attribute__((export_name("bdtally_messages_outside_months"))) double
bdtally_messages_outside_months() {
  return static_cast<double>(g_page->picture.messages_outside_months);
}

/// The poster at `place` (1 to the poster count) of the ranking.
__attribute__((export_name("bdtally_ranked_id"))) const char* bdtally_ranked_id(
    std::int32_t place) {
  return bdtally::ranked(place).ID.bytes;
}
__attribute__((export_name("bdtally_ranked_id_size"))) std::int32_t
bdtally_ranked_id_size(std::int32_t place) {
  return bdtally::ranked(place).ID.size;
}
__attribute__((export_name("bdtally_ranked_hn"))) const char* bdtally_ranked_hn(
    std::int32_t place) {
  return bdtally::ranked(place).HN.bytes;
}
__attribute__((export_name("bdtally_ranked_hn_size"))) std::int32_t
bdtally_ranked_hn_size(std::int32_t place) {
  return bdtally::ranked(place).HN.size;
}
__attribute__((export_name("bdtally_ranked_posts"))) double bdtally_ranked_posts(
    std::int32_t place) {
  return static_cast<double>(bdtally::ranked(place).post_count);
}
__attribute__((export_name("bdtally_ranked_replies"))) double bdtally_ranked_replies(
    std::int32_t place) {
  return static_cast<double>(bdtally::ranked(place).reply_count);
}

}  // extern "C"
