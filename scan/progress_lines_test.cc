#include "scan/progress_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "report/texts.h"

namespace bdtally {
namespace {

std::chrono::steady_clock::time_point g_now;
std::chrono::steady_clock::time_point fake_now() { return g_now; }

// Under a clock that runs at any pace, every count line is written, in order,
// and what has reached the stream is at every moment what the rule says: the
// first and the last line at once, a count line together with those before it
// once a tenth of a second has passed since the last write, never sooner.
TEST(ProgressLinesTest, CountLinesGoOutAtMostTenTimesASecond) {
  std::mt19937 random(4);
  for (int round = 0; round < 20; ++round) {
    std::string stream;
    TextOut out;
    start_writing(out, &stream);
    g_now = std::chrono::steady_clock::time_point{} + std::chrono::hours(round);
    ProgressLines progress(out, fake_now);
    progress.scanning();
    std::string written = std::string(kScanning.bytes) + "\r\n";
    ASSERT_EQ(written, stream);
    std::string shown = written;
    auto last = g_now;
    const int messages = 1 + static_cast<int>(random() % 60000);
    // Microseconds a message takes: a fast run, a slow one, or both by turns.
    const int pace = static_cast<int>(random() % 3);
    for (int n = 1; n <= messages; ++n) {
      const int micros = pace == 0 ? 2 : pace == 1 ? 900 : (n / 5000) % 2 == 0 ? 3 : 1500;
      g_now += std::chrono::microseconds(micros + static_cast<int>(random() % 3));
      progress.counted(n);
      if (n % 100 == 0) {
        char line[16];
        std::snprintf(line, sizeof line, "  %4d.\r\n", n);
        written += line;
        if (g_now - last >= std::chrono::milliseconds(100)) {
          shown = written;
          last = g_now;
        }
        ASSERT_EQ(shown, stream) << "round " << round << ", message " << n;
      }
    }
    progress.writing();
    EXPECT_EQ(written + std::string(kWriting.bytes) + "\r\n", stream)
        << "round " << round;
  }
}

}  // namespace
}  // namespace bdtally
