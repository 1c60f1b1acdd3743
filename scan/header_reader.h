// Recognises the three-line header blocks of a board log ("Message  #", "Time:",
// "Subj:") and takes their fields apart by fixed byte columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scan/log_reader.h"

namespace bdtally {

/// Longest `ID` or `HN`, in bytes.
inline constexpr std::size_t kTextBytes = 30;

/// A text of at most 30 bytes from the log, kept with its length: a zero byte in
/// it is a byte like any other.
struct ShortText {
  std::uint8_t size = 0;
  char bytes[kTextBytes] = {};
  char padding = 0;  // to 32 bytes, compared a word at a time

  std::string_view view() const { return std::string_view(bytes, size); }
};
static_assert(sizeof(ShortText) == 32, "ShortText is compared as four words");

/// Copies at most kTextBytes of `text`; the bytes after it are zero, so that two
/// texts are equal exactly when their whole records are.
void assign(ShortText& to, std::string_view text);

inline bool operator==(const ShortText& a, const ShortText& b) {
  std::uint64_t wa[4];
  std::uint64_t wb[4];
  std::memcpy(wa, &a, sizeof wa);
  std::memcpy(wb, &b, sizeof wb);
  return ((wa[0] ^ wb[0]) | (wa[1] ^ wb[1]) | (wa[2] ^ wb[2]) | (wa[3] ^ wb[3])) == 0;
}

/// One accepted header block.
struct MessageHeader {
  std::int32_t message_number = 0;  // columns 10..14, up to 99999 kept as read
  ShortText ID;                     // from column 24 up to the first blank
  ShortText HN;                     // the rest, from that blank on
  std::uint16_t yy = 0;             // the two-digit year field
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::int16_t hour = 0;
  bool is_reply = false;  // "Re:" in columns 6..8 of the subject line
};

/// Gives the next accepted header block of the log, or false at its end.
bool next_message_header(LogReader& log, MessageHeader& header);

}  // namespace bdtally
