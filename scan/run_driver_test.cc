#include "scan/run_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "report/texts.h"
#include "scan/calendar.h"
#include "tests/plain_reader.h"
#include "tests/random_log.h"

#if defined(__GLIBC__)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>
#endif

namespace bdtally {
namespace {

#if defined(__GLIBC__)
// A stream that keeps what is written to it and whose close may fail, as a file
// on a file system that reports a failed write only then.
struct Sink {
  std::string bytes;
  bool close_fails = false;
  bool closed = false;
};

std::FILE* open_sink(Sink& sink) {
  cookie_io_functions_t io = {};
  io.write = [](void* cookie, const char* bytes, std::size_t size) -> ssize_t {
    static_cast<Sink*>(cookie)->bytes.append(bytes, size);
    return static_cast<ssize_t>(size);
  };
  io.close = [](void* cookie) {
    Sink& sink = *static_cast<Sink*>(cookie);
    sink.closed = true;
    return sink.close_fails ? -1 : 0;
  };
  return fopencookie(&sink, "w", io);
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
  bool out_closed;
};

Outcome run_with(std::vector<std::string> args, bool close_fails) {
  Sink out;
  Sink err;
  out.close_fails = close_fails;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::FILE* err_file = open_sink(err);
  int status = run(static_cast<int>(args.size()), argv.data(), open_sink(out), err_file);
  std::fclose(err_file);
  return {status, out.bytes, err.bytes, out.closed};
}

std::string one_message_log() {
  std::string path = testing::TempDir() + "one_message.LOG";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs("Message  #    1  From:  abc Foo\r\nTime: 97/05/12 14:10:00\r\nSubj: x\r\n",
             file);
  std::fclose(file);
  return path;
}

std::string line(const SjisText& text) { return std::string(text.bytes) + "\r\n"; }

// The close of standard output is where some file systems first report that
// the bytes did not arrive: a run must not end as a success then.
TEST(RunDriverTest, AFailingCloseOfStandardOutputIsAWriteError) {
  const std::string log = one_message_log();
  const std::string progress = line(kScanning) + line(kWriting);
  const std::string report_start = std::string(77, '=') + "\r\n";
  const std::string report_end = std::string(kNoticeLine.bytes) + "\r\n\r\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool close_fails;
    int status;
    std::string err;
    std::string out_start;
    std::string out_end;
  } cases[] = {
      {"report, close succeeds",
       {"bdtally", log},
       false,
       0,
       progress,
       report_start,
       report_end},
      {"report, close fails",
       {"bdtally", log},
       true,
       1,
       progress + "Write error.\r\n",
       report_start,
       report_end},
      {"usage text, close succeeds",
       {"bdtally"},
       false,
       0,
       "",
       line(kToolTitle),
       line(kUsageLine)},
      {"usage text, close fails",
       {"bdtally"},
       true,
       1,
       "Write error.\r\n",
       line(kToolTitle),
       line(kUsageLine)},
  };
  for (const auto& c : cases) {
    Outcome got = run_with(c.args, c.close_fails);
    EXPECT_EQ(c.status, got.status) << c.name;
    EXPECT_EQ(c.err, got.err) << c.name;
    EXPECT_TRUE(got.out_closed) << c.name;
    // Every byte was handed on before the close.
    ASSERT_GE(got.out.size(), c.out_start.size() + c.out_end.size()) << c.name;
    EXPECT_EQ(c.out_start, got.out.substr(0, c.out_start.size())) << c.name;
    EXPECT_EQ(c.out_end, got.out.substr(got.out.size() - c.out_end.size())) << c.name;
  }
}

// tally_log_file over `log`, which it closes, with its outputs kept.
Outcome tally_file(Run& run, std::FILE* log) {
  Sink out;
  Sink err;
  std::FILE* err_file = open_sink(err);
  start_run(run, err_file, open_sink(out));
  const int status = tally_log_file(run, log);
  std::fclose(log);
  std::fclose(err_file);
  return {status, out.bytes, err.bytes, out.closed};
}

// A log that reads as `bytes` up to byte `fail_at`, where reading fails.
struct FailingLog {
  std::string bytes;
  std::size_t at = 0;
  std::size_t fail_at;
};

std::FILE* open_failing_log(FailingLog& log) {
  cookie_io_functions_t io = {};
  io.read = [](void* cookie, char* into, std::size_t size) -> ssize_t {
    FailingLog& log = *static_cast<FailingLog*>(cookie);
    if (log.at == log.fail_at) {
      errno = EIO;
      return -1;
    }
    std::size_t count = std::min(size, log.fail_at - log.at);
    log.bytes.copy(into, count, log.at);
    log.at += count;
    return static_cast<ssize_t>(count);
  };
  return fopencookie(&log, "r", io);
}

// A read that fails in the middle of the log ends its data there: the report
// counts what was read before, and the run ends with "Read error." and status 1.
TEST(RunDriverTest, AReadErrorInTheMiddleOfTheLogEndsItsData) {
  std::string bytes;
  for (int i = 0; bytes.size() < 3 * kBlockBytes; ++i) {
    bytes += "Message  #" + std::to_string(10000 + i) + "  From:  p" +
             std::to_string(i % 37) +
             " Taro\r\nTime: 97/05/12 14:10:00\r\nSubj: x\r\n\r\nbody\r\n";
  }
  auto run = std::make_unique<bdtally::Run>();
  ASSERT_TRUE(obtain_poster_table(*run, {1, 2}));
  for (std::size_t fail_at :
       {std::size_t{1000}, kBlockBytes, kBlockBytes + 777, 2 * kBlockBytes + 5000}) {
    // What the tool reports for the bytes before the failure.
    std::string expected_progress;
    std::string expected;
    start_run(*run, &expected_progress, &expected);
    run->log.start(std::string_view(bytes).substr(0, fail_at));
    tally_and_report(*run);

    FailingLog failing = {bytes, 0, fail_at};
    const Outcome got = tally_file(*run, open_failing_log(failing));
    EXPECT_EQ(1, got.status) << fail_at;
    EXPECT_EQ(expected, got.out) << fail_at;
    EXPECT_EQ(expected_progress + "Read error.\r\n", got.err) << fail_at;
  }
}

// A log of short messages by 301 posters, at least `bytes` long.
std::string messages_log(std::size_t bytes) {
  std::string log;
  for (int i = 0; log.size() < bytes; ++i) {
    log += "Message  #" + std::to_string(i % 99999 + 1) + "  From:  p" +
           std::to_string(i % 301) + " Hanako\r\nTime: 98/0" + std::to_string(i % 9 + 1) +
           "/1" + std::to_string(i % 10) + " 09:15:00\r\nSubj: Re: x\r\n\r\nbody\r\n";
  }
  return log;
}

// A log's file, read a few blocks ahead while it is scanned, gives the report
// and progress of the same bytes held in memory: for logs of a few blocks with
// odd line ends and 0x1A bytes, and for logs longer than the blocks read ahead,
// one of them ended early by a 0x1A with most of the file still unread.
TEST(RunDriverTest, ALogFileReportsAsItsBytesHeldInMemory) {
  std::vector<std::string> logs;
  std::mt19937 random(13);
  for (int i = 0; i < 4; ++i) logs.push_back(plain::random_log(random));
  const std::string long_log = messages_log(20 * kBlockBytes);
  logs.push_back(long_log);
  logs.push_back(long_log.substr(0, 2 * kBlockBytes + 99) + "\x1A" + long_log);
  auto run = std::make_unique<bdtally::Run>();
  ASSERT_TRUE(obtain_poster_table(*run, {7, 8}));
  for (std::size_t i = 0; i < logs.size(); ++i) {
    std::string expected_progress;
    std::string expected;
    start_run(*run, &expected_progress, &expected);
    run->log.start(logs[i]);
    tally_and_report(*run);

    // A file of its own for each test binary, which may run beside another.
    std::FILE* log = std::tmpfile();
    ASSERT_NE(nullptr, log);
    ASSERT_EQ(logs[i].size(), std::fwrite(logs[i].data(), 1, logs[i].size(), log));
    std::rewind(log);
    const Outcome got = tally_file(*run, log);
    EXPECT_EQ(0, got.status) << i;
    EXPECT_EQ(expected, got.out) << i;
    EXPECT_EQ(expected_progress, got.err) << i;
  }
}

// A log piped in ends at its 0x1A though the writer keeps the pipe open: the
// run reads no block past the one that holds the mark, and nothing reads on
// for it, so it does not wait on bytes that it would never use.
TEST(RunDriverTest, APipeKeptOpenPastTheEndMarkEndsThere) {
  // The mark in the 19th block, whose bytes the writer gives in full.
  std::string log = messages_log(18 * kBlockBytes + 100).substr(0, 18 * kBlockBytes + 100);
  log += '\x1A';
  log += std::string(19 * kBlockBytes - log.size(), 'x');
  auto run = std::make_unique<bdtally::Run>();
  ASSERT_TRUE(obtain_poster_table(*run, {7, 8}));
  std::string expected_progress;
  std::string expected;
  start_run(*run, &expected_progress, &expected);
  run->log.start(log);
  tally_and_report(*run);

  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  // Most of the log waits in the pipe before the run starts, so that its reads
  // are quick beside the scan, as a file's are: the case where reading ahead
  // would pay, if it were done here.
  const int room = fcntl(ends[1], F_SETPIPE_SZ, 16 * static_cast<int>(kBlockBytes));
  std::size_t written = 0;
  if (room > 0) {
    const ssize_t wrote = write(ends[1], log.data(), static_cast<std::size_t>(room));
    ASSERT_EQ(room, wrote);
    written = static_cast<std::size_t>(room);
  }
  // Opened before the writer starts: a failed assertion must not leave a
  // thread running.
  std::FILE* in = fdopen(ends[0], "rb");
  ASSERT_NE(nullptr, in);
  std::thread writer([&] {
    for (std::size_t at = written; at < log.size();) {
      const ssize_t wrote = write(ends[1], log.data() + at, log.size() - at);
      if (wrote <= 0) break;
      at += static_cast<std::size_t>(wrote);
    }
  });
  std::future<Outcome> tallied =
      std::async(std::launch::async, [&] { return tally_file(*run, in); });
  const bool ended = tallied.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // Only now does the writer's end close, which lets a read that waits end too.
  writer.join();
  close(ends[1]);
  EXPECT_TRUE(ended) << "the run waited on the pipe after its 0x1A";
  const Outcome got = tallied.get();
  EXPECT_EQ(0, got.status);
  EXPECT_EQ(expected, got.out);
  EXPECT_EQ(expected_progress, got.err);
}
#endif

// A run with its picture, over a log held in memory.
struct PictureRun {
  std::unique_ptr<Run> run = std::make_unique<Run>();
  std::unique_ptr<BoardPicture> picture = std::make_unique<BoardPicture>();
  std::string progress;
  std::string report;

  PictureRun(const std::string& log, const PictureRequest& request) {
    EXPECT_TRUE(obtain_poster_table(*run, {3, 4}));
    picture->request = request;
    run->picture = picture.get();
    start_run(*run, &progress, &report);
    run->log.start(log);
    tally_and_report(*run);
  }
};

// The month of a header's date as the report prints it, read plainly: the
// century window, then the months from January 1951; -1 for none.
int plain_month(const plain::Header& h) {
  const int year = static_cast<std::uint16_t>(h.yy <= 50 ? 2000 + h.yy : 1900 + h.yy);
  const int month = (year - 1951) * 12 + h.month - 1;
  return h.month >= 1 && h.month <= 12 && month >= 0 && month < kPictureMonths ? month
                                                                               : -1;
}

// A run kept to some months writes, byte for byte, what the tool writes for a
// log of only the messages dated in them, each from its header block up to the
// next message's, in order; and the picture of a whole run holds each poster's
// messages where a plain count of the log puts them.
TEST(RunDriverTest, ThePageCountsAgreeWithThePlainReadingOfTheLog) {
  std::mt19937 random(11);
  std::size_t kept_runs = 0;
  for (int round = 0; round < 12; ++round) {
    const std::string log = plain::random_log(random);
    const std::string data = log.substr(0, log.find('\x1A'));
    const std::vector<plain::Header> headers = plain::headers(log);
    ASSERT_GT(headers.size(), 100u);

    // Every poster's cells and the asked poster's months, counted plainly.
    std::map<std::string, int> index;
    std::vector<std::vector<std::int64_t>> cells;
    std::vector<std::int64_t> months(kPictureMonths + 1);
    std::vector<std::uint64_t> restarts;
    const int asked = round % 5;
    for (const plain::Header& h : headers) {
      if (index.count(h.id) == 0 &&
          index.size() < static_cast<std::size_t>(kPosterCapacity)) {
        index.emplace(h.id, static_cast<int>(index.size()));
        cells.emplace_back(kCells);
      }
      const MessageDay day = make_date_stamp(h.yy, h.month, h.day);
      const int poster = index.at(h.id);
      if (h.hour >= 0 && h.hour < kHours)
        cells[poster][day.stamp.weekday * kHours + h.hour] += 1;
      const int month = plain_month(h);
      if (poster == asked) months[month < 0 ? kPictureMonths : month] += 1;
      if (h.message_number == 1 && &h != &headers[0]) restarts.push_back(h.data_offset);
    }
    PictureRun whole(log, {false, 0, 0, asked});
    ASSERT_EQ(static_cast<int>(index.size()), whole.run->table->poster_count);
    for (const auto& [id, p] : index) {
      ASSERT_EQ(std::string_view(id), whole.run->table->records[p].ID.view());
      const std::vector<std::int64_t> got(&whole.picture->poster_cells[p][0][0],
                                          &whole.picture->poster_cells[p][0][0] + kCells);
      ASSERT_EQ(cells[p], got) << "round " << round << ", poster " << p;
    }
    const std::vector<std::int64_t> got_months(
        whole.picture->poster_month_counts,
        whole.picture->poster_month_counts + kPictureMonths);
    ASSERT_EQ(std::vector<std::int64_t>(months.begin(), months.end() - 1), got_months)
        << "round " << round;
    ASSERT_EQ(months.back(), whole.picture->poster_messages_outside_months)
        << "round " << round;
    ASSERT_EQ(static_cast<std::int64_t>(restarts.size()), whole.picture->restart_count);
    for (std::size_t i = 0; i < restarts.size() && i < kRestartsKept; ++i) {
      ASSERT_EQ(restarts[i], whole.picture->restart_offsets[i]) << "round " << round;
    }

    // Periods of one month, of some years, of all the log's months and of none.
    const int first = (1990 - 1951) * 12 + static_cast<int>(random() % 120);
    const int last = first + static_cast<int>(random() % 40);
    for (const auto& [from, to] : {std::pair{first, last}, std::pair{first, first},
                                   std::pair{0, kPictureMonths - 1}, std::pair{0, 400}}) {
      std::string cut;
      for (std::size_t i = 0; i < headers.size(); ++i) {
        const int month = plain_month(headers[i]);
        if (month < from || month > to) continue;
        const std::size_t end =
            i + 1 < headers.size() ? headers[i + 1].data_offset : data.size();
        cut += data.substr(headers[i].data_offset, end - headers[i].data_offset);
        kept_runs += 1;
      }
      PictureRun kept(log, {true, from, to, -1});
      PictureRun of_cut(cut, {});
      ASSERT_EQ(of_cut.report, kept.report)
          << "round " << round << ", " << from << ".." << to;
      ASSERT_EQ(of_cut.progress, kept.progress) << "round " << round;
    }
  }
  EXPECT_GT(kept_runs, 1000u);
}

}  // namespace
}  // namespace bdtally
