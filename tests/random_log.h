// Hostile logs for tests that hold a reading of the log to a plain one.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "scan/log_reader.h"

namespace bdtally {
namespace plain {

/// The reader's block: a log of three of them crosses two block ends.
inline constexpr std::size_t kLogBlockBytes = kBlockBytes;

// Logs made of header lines, whole and broken, and text around them: lines of
// every length about the 199 bytes of a piece, CR bytes anywhere, LF and CR LF
// line ends, zero bytes and the odd 0x1A, over several blocks.
inline std::string random_log(std::mt19937& random) {
  auto pick = [&random](int n) { return static_cast<int>(random() % n); };
  auto text = [&](int length) {
    static const std::string kBytes =
        std::string("abc M Re:Time:Subj:\x8E\x52\x00", 22) + "Message  #";
    std::string t;
    for (int i = 0; i < length; ++i) t += kBytes[pick(static_cast<int>(kBytes.size()))];
    return t;
  };
  auto around_a_piece = [&]() { return pick(3) == 0 ? 190 + pick(20) : pick(60); };
  auto message_line = [&]() {
    std::string line = "Message  #" +
                       std::to_string(pick(8) == 0 ? 1 : pick(120000) - 100) +
                       "   From:  " + text(pick(40)) + " " + text(around_a_piece());
    return line.substr(0, 10 + pick(3) * 3) + line.substr(13);
  };
  auto time_line = [&]() {
    std::string line = "Time: 9" + std::to_string(pick(10)) + "/0" +
                       std::to_string(pick(10)) + "/1" + std::to_string(pick(10)) +
                       (pick(2) ? " " : "  ") + std::to_string(pick(25)) +
                       text(pick(4) == 0 ? around_a_piece() : 6);
    line.resize(pick(5) == 0 ? pick(static_cast<int>(line.size()) + 1) : line.size());
    return line;
  };
  auto subject_line = [&]() {
    return std::string("Subj: ") + (pick(2) ? "Re: " : "") + text(around_a_piece());
  };
  std::string log;
  while (log.size() < 3 * kLogBlockBytes) {
    std::vector<std::string> lines;
    switch (pick(6)) {
      case 0:
      case 1:
      case 2:
        lines = {message_line(), time_line(), subject_line()};
        break;
      case 3:
        lines = {pick(2) ? message_line() : pick(2) ? time_line() : subject_line()};
        break;
      case 4:
        lines = {text(pick(2) ? around_a_piece() : 400 + pick(300))};
        break;
      default:
        lines = {std::string(pick(3), '\r') + "Message  #   12  From:  abc Taro", ""};
        break;
    }
    for (std::string& line : lines) {
      for (int cr = pick(8) == 0 ? 1 + pick(3) : 0; cr > 0; --cr) {
        line.insert(static_cast<std::size_t>(pick(static_cast<int>(line.size()) + 1)),
                    "\r");
      }
      log += line + (pick(4) == 0 ? "\n" : "\r\n");
    }
  }
  if (pick(5) == 0)
    log[static_cast<std::size_t>(pick(static_cast<int>(log.size())))] = '\x1A';
  return log;
}

}  // namespace plain
}  // namespace bdtally
