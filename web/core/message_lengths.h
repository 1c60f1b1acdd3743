// The lengths of the page's messages: the bytes of each one's body as the log
// reads as text, counted beside the run by poster, by length, and the longest
// few, in tables sized once for every log.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/short_text.h"
#include "scan/calendar.h"
#include "scan/log_reader.h"
#include "stats/poster_table.h"

namespace bdtally {

// A message's body, and so its length, in the text the reader reads (every CR
// byte dropped, the data ending at the first 0x1A, the page's files joined):
//  - it starts after the piece of its subject line, whose LF (where it has one)
//    belongs to the header; the rest of a subject line longer than a piece is
//    read as lines of its own, and so is body, as the tool reads it;
//  - it ends where the next accepted header block begins, or at the end of the
//    data; every line between, blank, no header line or a block that failed,
//    is body, LF and all, the last line's LF too. An empty body is one with no
//    byte at all: the next header follows the subject line at once;
//  - a body runs to the next header whether or not a period counts that
//    header's message: a period's lengths are those of the log cut to it;
//  - the bytes before the first header belong to no message.

/// The longest messages kept, longest first; of equal lengths, the one earlier
/// in the log first.
inline constexpr int kLongestKept = 10;

/// Messages by length: bin b holds the lengths from kLengthBinStarts[b] up to
/// the next bin's start, the last one every length from 8 KiB on. An empty
/// body has a bin of its own; the others double, as board messages run from a
/// line to a few pages.
inline constexpr int kLengthBins = 9;
inline constexpr std::int64_t kLengthBinStarts[kLengthBins] = {0,    1,    128,  256, 512,
                                                               1024, 2048, 4096, 8192};

/// One of the longest messages.
struct LongMessage {
  std::int64_t length = 0;
  DateStamp date = {};
  int poster_number = 0;  // 0 when the poster table had no room
  ShortText ID;
  std::int32_t message_number = 0;
  // Its subject: the subject line's piece after "Subj:" and the blanks after it.
  std::uint8_t subject_size = 0;
  char subject[kPieceBytes] = {};

  std::string_view subject_text() const { return {subject, subject_size}; }
};

struct MessageLengths {
  /// Of each poster, by poster index: the bytes of the bodies and the messages.
  std::int64_t poster_bytes[kPosterCapacity];
  std::int64_t poster_messages[kPosterCapacity];
  std::int64_t length_counts[kLengthBins];
  std::int64_t messages;  // whose length is known
  std::int64_t bytes;     // of all their bodies
  int longest_count;
  LongMessage longest[kLongestKept];
  // The message counted last, whose body is still being read.
  bool body_open;
  std::uint64_t body_start;  // in the text
  LongMessage open;
};

/// Zeroes every count.
void reset_lengths(MessageLengths& lengths);

/// A message the run counted, whose body starts at `body_start` in the text,
/// with its subject line's piece ("Subj:" and all, without its LF). REQUIRES:
/// the body of the message before it ended (end_body).
void open_body(MessageLengths& lengths, const DateStamp& date, int poster_number,
               const ShortText& id, std::int32_t message_number,
               std::string_view subject_line, std::uint64_t body_start);

/// The next accepted header block begins at `text_offset` in the text, or the
/// text ends there: the body open, if any, ends there and is counted.
void end_body(MessageLengths& lengths, std::uint64_t text_offset);

/// The bin of messages by length that `length` falls in.
int length_bin(std::int64_t length);

}  // namespace bdtally
