#include "scan/run_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "report/texts.h"
#include "tests/helpers.h"
#include "tests/random_log.h"

#if defined(__GLIBC__)
#include <unistd.h>

#include <chrono>
#include <future>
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

Outcome run_with(std::vector<std::string> args, Sink out = {}) {
  Sink err;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::FILE* err_file = open_sink(err);
  int status = run(static_cast<int>(args.size()), argv.data(), open_sink(out), err_file);
  std::fclose(err_file);
  return {status, out.bytes, err.bytes, out.closed};
}

// A file of its own for every test process.
std::string scratch_file(const std::string& bytes) {
  static int files = 0;
  const std::string path = ::testing::TempDir() + "run_driver_test." +
                           std::to_string(getpid()) + "." + std::to_string(++files) +
                           ".LOG";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

std::string line(const SjisText& text) { return std::string(text.bytes) + "\r\n"; }

// The progress and report the tool's scan gives for `log` held in memory.
struct Expected {
  std::string progress;
  std::string report;
};
Expected tally_in_memory(const std::string& log) {
  auto run = std::make_unique<bdtally::Run>();
  EXPECT_TRUE(obtain_poster_table(*run, {7, 8}));
  Expected expected;
  testing_helpers::tally(*run, log, &expected.progress, &expected.report);
  return expected;
}

// A log of short messages by 1,000 posters, at least `bytes` long.
std::string messages_log(std::size_t bytes) {
  std::string log;
  for (int i = 0; log.size() < bytes; ++i) {
    log += "Message  #" + std::to_string(i % 99999 + 1) + "  From:  p" +
           std::to_string(i % 1000) + " Hanako\r\nTime: 98/0" +
           std::to_string(i % 9 + 1) + "/1" + std::to_string(i % 10) +
           " 09:15:00\r\nSubj: Re: x\r\n\r\nbody\r\n";
  }
  return log;
}

// The close of standard output is where some file systems first report that
// the bytes did not arrive: a run must not end as a success then.
TEST(RunDriverTest, AFailingCloseOfStandardOutputIsAWriteError) {
  const std::string log = scratch_file(
      "Message  #    1  From:  abc Foo\r\nTime: 97/05/12 14:10:00\r\nSubj: x\r\n");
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
    Sink out;
    out.close_fails = c.close_fails;
    Outcome got = run_with(c.args, out);
    EXPECT_EQ(c.status, got.status) << c.name;
    EXPECT_EQ(c.err, got.err) << c.name;
    EXPECT_TRUE(got.out_closed) << c.name;
    // Every byte was handed on before the close.
    ASSERT_GE(got.out.size(), c.out_start.size() + c.out_end.size()) << c.name;
    EXPECT_EQ(c.out_start, got.out.substr(0, c.out_start.size())) << c.name;
    EXPECT_EQ(c.out_end, got.out.substr(got.out.size() - c.out_end.size())) << c.name;
  }
}

// A read that fails ends the log's data there: the report counts what was read
// before, and the run ends with "Read error." and status 1.
TEST(RunDriverTest, AReadErrorEndsTheDataAndTheRunTellsIt) {
#if defined(__linux__)
  // /proc/self/mem opens, but reading its first page fails.
  const Outcome got = run_with({"bdtally", "/proc/self/mem"});
  const Expected expected = tally_in_memory("");
  EXPECT_EQ(1, got.status);
  EXPECT_EQ(expected.report, got.out);
  EXPECT_EQ(expected.progress + "Read error.\r\n", got.err);
#else
  GTEST_SKIP() << "needs /proc/self/mem";
#endif
}

std::string file_bytes(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
      bytes.append(chunk, got);
    }
    std::fclose(file);
  }
  return bytes;
}

// The run against the report's rules, not against a second copy of its steps:
// the end-to-end cases of a log that ends well, whose reports were worked out
// by hand, give their standard output and error byte for byte through run().
TEST(RunDriverTest, RunsGiveTheWorkedOutReportsOfTheEndToEndCases) {
  const std::string cases = BDTALLY_E2E_CASES;
  int tried = 0;
  for (const char* name :
       {"empty_log", "worked_row", "reply_shares", "milestones_to_9000", "progress_lines",
        "text_without_blocks", "wide_fields", "no_first_message",
        "first_message_read_late"}) {
    const std::string dir = cases + "/" + name + "/";
    ASSERT_EQ("in.LOG\n", file_bytes(dir + "args")) << name;
    ASSERT_EQ("0\n", file_bytes(dir + "status")) << name;
    const Outcome got = run_with({"bdtally", dir + "in.LOG"});
    EXPECT_EQ(0, got.status) << name;
    EXPECT_EQ(file_bytes(dir + "stdout"), got.out) << name;
    EXPECT_EQ(file_bytes(dir + "stderr"), got.err) << name;
    ++tried;
  }
  EXPECT_EQ(9, tried);
}

// A log's file gives the report and progress of the same bytes held in memory:
// logs of a few blocks with odd line ends and 0x1A bytes, and a long log, once
// ended early by a 0x1A with most of the file after it.
TEST(RunDriverTest, ALogFileReportsAsItsBytesHeldInMemory) {
  std::vector<std::string> logs;
  std::mt19937 random(13);
  for (int i = 0; i < 4; ++i) logs.push_back(plain::random_log(random));
  const std::string long_log = messages_log(20 * kBlockBytes);
  logs.push_back(long_log);
  logs.push_back(long_log.substr(0, 2 * kBlockBytes + 99) + "\x1A" + long_log);
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const Expected expected = tally_in_memory(logs[i]);
    const Outcome got = run_with({"bdtally", scratch_file(logs[i]), "ignored"});
    EXPECT_EQ(0, got.status) << i;
    EXPECT_EQ(expected.report, got.out) << i;
    EXPECT_EQ(expected.progress, got.err) << i;
  }
}

// A log piped in ends at its 0x1A though the writer keeps the pipe open and
// never fills the block that holds the mark: the run ends with the bytes up to
// the mark and does not wait on the writer.
TEST(RunDriverTest, APipeKeptOpenPastTheEndMarkEndsThere) {
  const std::string data = messages_log(3 * kBlockBytes + 100);
  const std::string log = data + "\x1A" + "after the mark";
  const Expected expected = tally_in_memory(log);
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  std::future<Outcome> tallied = std::async(std::launch::async, [&] {
    return run_with({"bdtally", "/dev/fd/" + std::to_string(ends[0])});
  });
  for (std::size_t at = 0; at < log.size();) {
    const ssize_t wrote = write(ends[1], log.data() + at, log.size() - at);
    ASSERT_GT(wrote, 0);
    at += static_cast<std::size_t>(wrote);
  }
  // The writer's end stays open until the run has ended, or, should the run
  // wait on it, until a minute has passed, so that the test ends either way.
  const bool ended =
      tallied.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
  close(ends[1]);
  const Outcome got = tallied.get();
  close(ends[0]);
  EXPECT_TRUE(ended) << "the run waited on the pipe after its 0x1A";
  EXPECT_EQ(0, got.status);
  EXPECT_EQ(expected.report, got.out);
  EXPECT_EQ(expected.progress, got.err);
}
#endif

}  // namespace
}  // namespace bdtally
