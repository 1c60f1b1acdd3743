// The messages of a log, read a little ahead of the one taken in, so that the
// memory a poster's lookup needs is asked for well before it is used.
#pragma once

#include "scan/header_reader.h"
#include "stats/poster_table.h"

namespace bdtally {

/// An accepted header, and the lookup of its poster begun when it was read.
struct HeldMessage {
  MessageHeader header;
  PosterLookup lookup;
};

/// Gives the messages one by one, in the order of the log. A message is given
/// once the two headers after it have been read: its index entry, asked for
/// when its header was read, and then its poster's record, asked for when the
/// next one was, have arrived by then, and reading went on meanwhile instead of
/// waiting for memory.
class LookAhead {
 public:
  LookAhead(HeaderReader& log, const PosterTable& table) : log_(log), table_(table) {}
  LookAhead(const LookAhead&) = delete;
  LookAhead& operator=(const LookAhead&) = delete;

  /// The next message, valid until the next call; null at the end of the log.
  const HeldMessage* next() {
    // The counts in locals while the log is read: the held messages' memory is
    // handed to the reader, and members beside it would be loaded again after
    // every store the reading makes.
    unsigned first = first_;
    unsigned count = count_;
    bool more = more_;
    if (oldest_taken_) {
      first = (first + 1) % kSlots;
      --count;
    }
    while (more && count < kHeld) {
      HeldMessage& message = held_[(first + count) % kSlots];
      more = log_.next_message_header(message.header);
      if (more) {
        message.lookup = start_lookup(table_, message.header.ID);
        if (count > 0) fetch_record(table_, held_[(first + count - 1) % kSlots].lookup);
        ++count;
      }
    }
    first_ = first;
    count_ = count;
    more_ = more;
    oldest_taken_ = count > 0;
    return oldest_taken_ ? &held_[first] : nullptr;
  }

 private:
  // The message given and the two read after it; their slots go round a ring
  // whose size is a power of two, so that the step round is a mask.
  static constexpr unsigned kHeld = 3;
  static constexpr unsigned kSlots = 4;

  HeaderReader& log_;
  const PosterTable& table_;
  HeldMessage held_[kSlots];
  unsigned first_ = 0;         // the oldest message held
  unsigned count_ = 0;         // messages held
  bool more_ = true;           // the log has not ended
  bool oldest_taken_ = false;  // the oldest held has been given, to be let go
};

}  // namespace bdtally
