// The messages of a log, read a little ahead of the one taken in, each ID told
// ahead as it is read, so that the memory its poster's lookup needs is asked for
// (prefetched) well before it is used.
#pragma once

#include "scan/header_reader.h"

namespace bdtally {

/// What the look-ahead reads of each message: the tool reads its header alone.
/// Another front end that notes more of each message as it is read gives a
/// type of its own, with a read_message and a header_of for it beside these.
inline bool read_message(HeaderReader& headers, MessageHeader& message) {
  return headers.next_message_header(message);
}
inline const MessageHeader& header_of(const MessageHeader& message) { return message; }

/// Gives the messages one by one, in the order of the log. The headers are read
/// sixteen at a time, and each ID is told to `ahead` as it is read, by
/// `ask_ahead(ahead, id)` beside the type of `ahead` (the poster table's, whose
/// lookups ask for their memory a few messages before it is used). At least
/// eight messages are still held when the next are read, so the memory has come
/// by the time their messages are given, and the reading went on meanwhile
/// instead of waiting for it.
template <typename Ahead, typename Message = MessageHeader>
class LookAhead {
 public:
  LookAhead(HeaderReader& headers, Ahead& ahead) : headers_(headers), ahead_(ahead) {}
  LookAhead(const LookAhead&) = delete;
  LookAhead& operator=(const LookAhead&) = delete;

  /// The next message, valid until the next call; null at the end of the log.
  const Message* next() {
    // The counts in locals while the log is read: the held messages' memory is
    // handed to the reader, and members beside it would be loaded again after
    // every store the reading makes.
    const unsigned first = first_;
    unsigned end = end_;
    if (more_ && end - first <= kRefillAt) {
      bool more = true;
      while (end - first < kHeld) {
        Message& message = held_[end % kSlots];
        more = read_message(headers_, message);
        if (!more) break;
        ask_ahead(ahead_, header_of(message).ID);
        ++end;
      }
      more_ = more;
      end_ = end;
    }
    if (first == end) return nullptr;
    // Given, and so no longer held: the refill of the next call writes at most
    // kHeld slots from the next, which leaves this one alone.
    first_ = first + 1;
    return &held_[first % kSlots];
  }

 private:
  // Up to 24 messages held, read again when no more than 8 are; their slots go
  // round a ring whose size is a power of two, so that the step round is a mask.
  static constexpr unsigned kHeld = 24;
  static constexpr unsigned kRefillAt = 8;
  static constexpr unsigned kSlots = 32;
  static_assert(kHeld < kSlots && kRefillAt < kHeld,
                "the ring holds every message read and the one given last");

  HeaderReader& headers_;
  Ahead& ahead_;
  Message held_[kSlots];
  // Messages are counted from the first of the log, each held in the slot of
  // its count modulo kSlots; past 2^32 the counts wrap, at a multiple of it.
  unsigned first_ = 0;  // the oldest message held, not yet given
  unsigned end_ = 0;    // the messages read
  bool more_ = true;    // the log has not ended
};

}  // namespace bdtally
