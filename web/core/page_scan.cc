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

  // The block's three pieces lie just before the body, their LFs counted.
  message.body_start = headers.text_offset();
  std::uint64_t block_bytes = 0;
  for (const LogPiece& piece : headers.last_block().lines)
    block_bytes += piece.text.size() + (piece.has_lf ? 1 : 0);
  message.block_start = message.body_start - block_bytes;
  return true;
}

bool PageScan::take_messages() {
  constexpr int kMessagesPerCall = 4096;
  for (int taken = 0; taken < kMessagesPerCall; ++taken) {
    const PageMessage* message = messages_.next();
    if (message == nullptr) {
      end_body(lengths_, run_.headers.text_offset());
      return false;
    }
    // The body before this block ends here, whether this message counts or not.
    end_body(lengths_, message->block_start);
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
    open_body(lengths_, day.stamp, poster_number, header.ID, header.message_number,
              message->subject(), message->body_start);
    add_to_topics(topics_, {message->subject(), message->subject_has_lf, poster_number,
                            day.stamp, day.day_number});
  }
  return true;
}

}  // namespace bdtally
