// The page's own scan of a log: the tool's step for every message the page's
// request keeps, and the page's counts of it beside that step.
#pragma once

#include <cstdint>
#include <string_view>

#include "scan/header_reader.h"
#include "scan/look_ahead.h"
#include "scan/run_driver.h"
#include "web/core/board_picture.h"
#include "web/core/message_lengths.h"
#include "web/core/topics.h"

namespace bdtally {

/// A message as the page reads it: its header, where its block ends in the
/// log's data, which tells the file it came from, and its subject line's piece
/// as the reader cut it ("Subj:" and all, without the LF, which it may lack),
/// copied out of the reader's buffers, which the next header reuses.
struct PageMessage {
  MessageHeader header;
  std::uint64_t end_offset;
  std::uint8_t subject_line_size;
  bool subject_has_lf;
  char subject_line[kPieceBytes];
  // Where its block begins and its body starts in the log's text (CR bytes
  // not counted), taken as it is read: the look-ahead reads on past it.
  std::uint64_t block_start;
  std::uint64_t body_start;

  std::string_view subject() const { return {subject_line, subject_line_size}; }
};

/// How the look-ahead reads a PageMessage.
bool read_message(HeaderReader& headers, PageMessage& message);
inline const MessageHeader& header_of(const PageMessage& message) {
  return message.header;
}

/// The scan of `run`'s log, which the caller started and has read nothing of,
/// with `picture`, `lengths` and `topics` counted beside it. Messages dated
/// outside the picture's period are left out of the run altogether, exactly as
/// if the log did not hold them.
class PageScan {
 public:
  PageScan(Run& run, BoardPicture& picture, MessageLengths& lengths, TopicTable& topics)
      : run_(run),
        picture_(picture),
        lengths_(lengths),
        topics_(topics),
        messages_(run.headers, *run.table) {
    run.headers.keep_text_offset();
  }

  /// Takes the next messages, a few thousand at most; false once the log has
  /// ended. A WebAssembly engine first runs the code it compiled quickly and
  /// puts its optimised code in place only when a function is entered anew, so
  /// the loop over the messages is entered again and again.
  bool take_messages();

 private:
  Run& run_;
  BoardPicture& picture_;
  MessageLengths& lengths_;
  TopicTable& topics_;
  LookAhead<PosterTable, PageMessage> messages_;
};

}  // namespace bdtally
