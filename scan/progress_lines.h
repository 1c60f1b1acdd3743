// The run's progress on standard error: "集計中." when the scan starts, a count
// line after every 100th message and "出力中." when the report starts. The first
// and the last go out at once, count lines at most ten times a second: on a
// fast run a write for each would cost more than the counting, and a terminal
// shows no difference.
#pragma once

#include <chrono>
#include <cstdint>

#include "base/text_out.h"

namespace bdtally {

inline constexpr std::int64_t kProgressEvery = 100;
inline constexpr std::chrono::milliseconds kProgressPause{100};

/// Where the time comes from.
using ProgressClock = std::chrono::steady_clock::time_point (*)();

class ProgressLines {
 public:
  explicit ProgressLines(TextOut& out,
                         ProgressClock clock = &std::chrono::steady_clock::now)
      : out_(out), clock_(clock) {}

  /// "集計中.", written out at once.
  void scanning();
  /// After each message counted: "  %4d." when `messages` is a multiple of 100,
  /// written out once kProgressPause has passed since the last time.
  void counted(std::int64_t messages) {
    if (messages % kProgressEvery == 0) write_count(messages);
  }
  /// "出力中.", written out at once with every line before it.
  void writing();

 private:
  void write_count(std::int64_t messages);

  TextOut& out_;
  ProgressClock clock_;
  std::chrono::steady_clock::time_point last_flush_;
};

}  // namespace bdtally
