// Reads a board log as text, the tool's own way on every platform: every CR byte
// is dropped, the first 0x1A byte ends the data, and lines come in pieces of at
// most 199 bytes. The log is read in large blocks through one fixed buffer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace bdtally {

/// Longest piece of a line, its LF included; the rest of a longer line comes as
/// further pieces.
inline constexpr std::size_t kPieceBytes = 199;
inline constexpr std::size_t kBlockBytes = 64 * 1024;

inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';
inline constexpr char kEndOfText = '\x1A';

struct LogReader {
  std::FILE* file = nullptr;   // null when the log is held in memory
  const char* next = nullptr;  // unread bytes of the current block
  const char* end = nullptr;
  bool data_ended = false;  // no further block: end of file, 0x1A or read error
  bool read_failed = false;
  char assembled[kPieceBytes];  // a piece that crossed a block or held a cut
  char block[kBlockBytes];
};

/// Reads from `file`, which the caller opened in binary mode and closes.
void start_reading(LogReader& log, std::FILE* file);

/// Reads from `bytes`, which must outlive the reader.
void start_reading(LogReader& log, std::string_view bytes);

/// One piece as it stood in the log. It may still hold CR bytes, which belong to
/// no column: copy_piece drops them. Never empty once they are dropped.
struct RawPiece {
  std::string_view bytes;
};

/// Gives the next piece, or false at the end of the data. The piece stays valid
/// until the next call.
bool read_log_line(LogReader& log, RawPiece& piece);

/// The first byte of the piece once CR bytes are dropped could be `c`.
inline bool may_begin_with(const RawPiece& piece, char c) {
  return piece.bytes[0] == c || piece.bytes[0] == kCr;
}

/// Copies the piece without its CR bytes into `out` (kPieceBytes long) and gives
/// its length, at least 1.
std::size_t copy_piece(const RawPiece& piece, char* out);

}  // namespace bdtally
