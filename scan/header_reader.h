// Recognises the three-line header blocks of a board log ("Message  #", "Time:",
// "Subj:") and takes their fields apart by fixed byte columns.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "base/short_text.h"
#include "scan/log_reader.h"

namespace bdtally {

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

/// The log, read a header block at a time.
class HeaderReader {
 public:
  HeaderReader() = default;
  HeaderReader(const HeaderReader&) = delete;
  HeaderReader& operator=(const HeaderReader&) = delete;

  /// Reads the blocks that `source` gives.
  void start(BlockSource source);
  /// Reads from `file`, which the caller opened in binary mode and closes.
  void start(std::FILE* file);
  /// Reads from `bytes`, which must outlive the reader.
  void start(std::string_view bytes);

  /// Gives the next accepted header block of the log, or false at its end.
  bool next_message_header(MessageHeader& header);

  /// Whether the log's data ended early because a read failed.
  bool read_failed() const { return lines_.read_failed(); }

  /// The bytes of the log's data read so far, CR bytes counted: once a header
  /// has been given, where its block ends.
  std::uint64_t data_offset() const { return lines_.data_offset(); }

  /// From the start on, keeps count of the text read, for text_offset; the
  /// tool's own scan does not. REQUIRES: no header asked for since start.
  void keep_text_offset() { lines_.keep_text_offset(); }
  /// The bytes of the log's text read so far, CR bytes not counted: once a
  /// header has been given, where its block ends in the text.
  /// REQUIRES: keep_text_offset().
  std::uint64_t text_offset() { return lines_.text_offset(); }

  /// The three lines of the header block given last, as the reader cut them:
  /// valid until the next header is asked for. The tool reads only the fields
  /// of a block; another front end may read more of it.
  const BlockLines& last_block() const { return block_; }

 private:
  LogReader lines_;
  // The lines of the block being tried, kept here rather than made (and
  // zeroed) afresh for every header asked for.
  BlockLines block_;
};

}  // namespace bdtally
