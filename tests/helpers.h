// What the unit tests, the fuzzer and the benchmark share: dates by their
// fields, lines of a header block, a header as the plain reading has it, and
// the whole run over a log held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/report_writer.h"
#include "scan/calendar.h"
#include "scan/header_reader.h"
#include "scan/run_driver.h"
#include "tests/plain_reader.h"

namespace bdtally {
namespace testing_helpers {

/// The calendar's day of a header's year, month and day fields.
inline MessageDay day_of(int yy, int month, int day) {
  return make_date_stamp(static_cast<std::uint16_t>(yy), static_cast<std::uint8_t>(month),
                         static_cast<std::uint8_t>(day));
}

/// "Message  #" and the number's five columns, then columns 15..23, then the
/// poster from column 24: its ID, a blank and the handle name.
inline std::string message_line(const std::string& number, const std::string& poster) {
  return "Message  #" + number + "  From:  " + poster + "\r\n";
}
inline std::string time_line(const std::string& fields) {
  return "Time: " + fields + "\r\n";
}
inline const std::string kTime = time_line("97/05/12 14:23:05");
inline const std::string kSubject = "Subj: hello\r\n";
/// A whole header block and a line of text after it.
inline std::string block(const std::string& number,
                         const std::string& poster = "abc Taro",
                         const std::string& time = kTime,
                         const std::string& subject = kSubject) {
  return message_line(number, poster) + time + subject + "text\r\n\r\n";
}

/// A header as the plain reading gives it, its block ending at `end_offset`.
inline plain::Header as_plain(const MessageHeader& h, std::uint64_t end_offset) {
  return {h.message_number,
          std::string(h.ID.view()),
          std::string(h.HN.view()),
          h.yy,
          h.month,
          h.day,
          h.hour,
          h.is_reply,
          end_offset,
          {}};
}

/// The tool's scan and report over `log`, into `progress` and `report`, with
/// a run whose table is there; as the tool's run does them from a file.
inline void tally(Run& run, std::string_view log, std::string* progress,
                  std::string* report) {
  reset_run(run);
  start_writing(run.errors, progress);
  start_writing(run.report, report);
  run.headers.start(log);
  LogScan scan(run);
  scan_and_report(run, scan);
  flush(run.report);
  flush(run.errors);
}

}  // namespace testing_helpers
}  // namespace bdtally
