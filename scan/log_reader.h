// Reads a board log as text, the tool's own way on every platform: every CR byte
// is dropped, the first 0x1A byte ends the data, and lines come in pieces of at
// most 199 bytes. The log is read in large blocks through one fixed buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace bdtally {

/// Longest piece of a line, its LF included; the rest of a longer line comes as
/// further pieces.
inline constexpr std::size_t kPieceBytes = 199;
inline constexpr std::size_t kBlockBytes = 64 * 1024;
/// One bit per byte of a block, and one more word for the mark past its end.
inline constexpr std::size_t kMarkWords = kBlockBytes / 64 + 1;

inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';
inline constexpr char kEndOfText = '\x1A';

struct LogReader {
  std::FILE* file = nullptr;     // null when the log is held in memory
  std::string_view memory;       // what is left of a log held in memory
  const char* window = nullptr;  // the block being cut into pieces
  std::size_t window_size = 0;
  std::size_t next = 0;     // first byte of the window not yet read
  bool data_ended = false;  // no further block: end of file, 0x1A or read error
  bool read_failed = false;
  // Bit i is set where window[i] is a CR or an LF, and bit window_size always,
  // so that the next line end is found a word at a time.
  std::uint64_t marks[kMarkWords];
  // For skip_lines_not_beginning_with: the starts of lines whose first byte is
  // the one sought, or a CR that might hide it, and of lines too long to be one
  // piece.
  bool at_line_start = true;  // the last piece read ended its line
  char starts_sought = 0;
  std::uint64_t start_marks[kMarkWords];
  std::uint64_t long_marks[kMarkWords];
  char assembled[kPieceBytes];  // a piece that crossed a block or lost CR bytes
  char block[kBlockBytes];
};

/// Reads from `file`, which the caller opened in binary mode and closes.
void start_reading(LogReader& log, std::FILE* file);

/// Reads from `bytes`, which must outlive the reader.
void start_reading(LogReader& log, std::string_view bytes);

/// One piece, its CR bytes dropped.
struct LogPiece {
  std::string_view text;  // without the LF
  bool has_lf = false;    // the piece ends its line
};

/// Gives the next piece, or false at the end of the data. The piece stays valid
/// until the next call.
bool read_log_line(LogReader& log, LogPiece& piece);

/// Passes over whole lines that cannot begin with `c` once their CR bytes are
/// dropped, just as reading them as pieces and throwing them away would. It may
/// stop early: the next piece may still not begin with `c`.
void skip_lines_not_beginning_with(LogReader& log, char c);

}  // namespace bdtally
