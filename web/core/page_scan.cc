#include "web/core/page_scan.h"

#include <cstring>

namespace bdtally {

bool read_message(HeaderReader& headers, PageMessage& message) {
  if (!headers.next_message_header(message.header)) return false;
  message.end_offset = headers.data_offset();
  const LogPiece& line = headers.last_block().lines[2];
  const std::string_view subject = line.text;
  message.subject_line_size = static_cast<std::uint8_t>(subject.size());
  message.subject_has_lf = line.has_lf;
  std::memcpy(message.subject_line, subject.data(), subject.size());
  return true;
}

bool PageScan::take_messages() {
  constexpr int kMessagesPerCall = 4096;
  for (int taken = 0; taken < kMessagesPerCall; ++taken) {
    const PageMessage* message = messages_.next();
    if (message == nullptr) return false;
    const MessageHeader& header = message->header;
    const MessageDay& day = run_.dates.of(header.yy, header.month, header.day);
    if (!in_picture_period(picture_, day.stamp)) {
      leave_out(picture_, day.stamp);
      pass_asked(*run_.table);  // its poster, asked ahead, is not looked up
      continue;
    }
    const bool first_message = run_.tally.message_count == 0;
    const int poster_number = take_message(run_, header);
    add_to_picture(picture_, {day.stamp, day.day_number, header.hour, poster_number,
                              header.message_number, message->end_offset, first_message});
    if (topics != nullptr) {
      add_to_topics(*topics, {message->subject(), message->subject_has_lf, poster_number,
                              day.stamp, day.day_number});
    }
  }
  return true;
}

}  // namespace bdtally
