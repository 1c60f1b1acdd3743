#include "scan/run_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "report/texts.h"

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
    start_run_in_memory(*run, std::string_view(bytes).substr(0, fail_at),
                        &expected_progress, &expected);
    tally_and_report(*run);

    FailingLog failing = {bytes, 0, fail_at};
    std::FILE* log = open_failing_log(failing);
    Sink out;
    Sink err;
    std::FILE* err_file = open_sink(err);
    start_run(*run, err_file, open_sink(out));
    EXPECT_EQ(1, finish_run(*run, log)) << fail_at;
    std::fclose(log);
    std::fclose(err_file);
    EXPECT_EQ(expected, out.bytes) << fail_at;
    EXPECT_EQ(expected_progress + "Read error.\r\n", err.bytes) << fail_at;
  }
}
#endif

}  // namespace
}  // namespace bdtally
