#include "web/core/message_lengths.h"

#include <cstring>

namespace bdtally {
namespace {

constexpr std::string_view kSubjectPrefix = "Subj:";

// The subject as the longest list shows it: the line's piece without "Subj:"
// and the blanks the host writes after it.
std::string_view subject_of(std::string_view subject_line) {
  std::string_view subject = subject_line.substr(kSubjectPrefix.size());
  while (!subject.empty() && subject.front() == ' ') subject.remove_prefix(1);
  return subject;
}

// Keeps `message` among the longest when it is longer than the last of them:
// a message as long as one kept comes after it, so that equal lengths keep
// the order of the log.
void keep_if_longest(MessageLengths& lengths, const LongMessage& message) {
  int at = lengths.longest_count;
  if (at == kLongestKept) {
    if (message.length <= lengths.longest[kLongestKept - 1].length) return;
    --at;
  } else {
    ++lengths.longest_count;
  }
  while (at > 0 && lengths.longest[at - 1].length < message.length) {
    lengths.longest[at] = lengths.longest[at - 1];
    --at;
  }
  lengths.longest[at] = message;
}

}  // namespace

void reset_lengths(MessageLengths& lengths) {
  std::memset(lengths.poster_bytes, 0, sizeof lengths.poster_bytes);
  std::memset(lengths.poster_messages, 0, sizeof lengths.poster_messages);
  std::memset(lengths.length_counts, 0, sizeof lengths.length_counts);
  lengths.messages = 0;
  lengths.bytes = 0;
  lengths.longest_count = 0;
  lengths.body_open = false;
  lengths.body_start = 0;
}

int length_bin(std::int64_t length) {
  int bin = kLengthBins - 1;
  while (length < kLengthBinStarts[bin]) --bin;
  return bin;
}

void open_body(MessageLengths& lengths, const DateStamp& date, int poster_number,
               const ShortText& id, std::int32_t message_number,
               std::string_view subject_line, std::uint64_t body_start) {
  LongMessage& open = lengths.open;
  open.date = date;
  open.poster_number = poster_number;
  open.ID = id;
  open.message_number = message_number;
  const std::string_view subject = subject_of(subject_line);
  open.subject_size = static_cast<std::uint8_t>(subject.size());
  std::memcpy(open.subject, subject.data(), subject.size());
  lengths.body_start = body_start;
  lengths.body_open = true;
}

void end_body(MessageLengths& lengths, std::uint64_t text_offset) {
  if (!lengths.body_open) return;
  lengths.body_open = false;
  LongMessage& open = lengths.open;
  open.length = static_cast<std::int64_t>(text_offset - lengths.body_start);
  ++lengths.messages;
  lengths.bytes += open.length;
  ++lengths.length_counts[length_bin(open.length)];
  if (open.poster_number > 0) {
    lengths.poster_bytes[open.poster_number - 1] += open.length;
    ++lengths.poster_messages[open.poster_number - 1];
  }
  keep_if_longest(lengths, open);
}

}  // namespace bdtally
