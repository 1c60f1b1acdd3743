#include "scan/log_reader.h"

#include <cstring>

namespace bdtally {
namespace {

// Ends the data at the first 0x1A of the bytes just made available: in text mode
// it marks the end of the file, and whatever follows it is never read.
void cut_at_end_of_text(LogReader& log) {
  if (log.next == log.end) return;
  const void* eot = std::memchr(log.next, kEndOfText, log.end - log.next);
  if (eot != nullptr) {
    log.end = static_cast<const char*>(eot);
    log.data_ended = true;
  }
}

bool refill(LogReader& log) {
  if (log.data_ended || log.file == nullptr) return false;
  std::size_t got = std::fread(log.block, 1, kBlockBytes, log.file);
  if (got < kBlockBytes) {
    // A read error ends the data just as the end of the file does; the driver
    // reports it once the report has been written.
    if (std::ferror(log.file)) log.read_failed = true;
    log.data_ended = true;
  }
  log.next = log.block;
  log.end = log.block + got;
  cut_at_end_of_text(log);
  return log.next != log.end;
}

// The slow way, byte by byte: for a piece that runs over the end of a block, is
// cut at 199 bytes, or has CR bytes that decide where the cut falls.
bool assemble_piece(LogReader& log, RawPiece& piece) {
  std::size_t stored = 0;
  while (stored < kPieceBytes) {
    if (log.next == log.end && !refill(log)) break;
    char c = *log.next++;
    if (c == kCr) continue;
    log.assembled[stored++] = c;
    if (c == kLf) break;
  }
  piece.bytes = std::string_view(log.assembled, stored);
  return stored != 0;
}

}  // namespace

void start_reading(LogReader& log, std::FILE* file) {
  log.file = file;
  log.next = log.end = log.block;
  log.data_ended = false;
  log.read_failed = false;
}

void start_reading(LogReader& log, std::string_view bytes) {
  log.file = nullptr;
  log.next = bytes.data();
  log.end = bytes.data() + bytes.size();
  log.data_ended = true;
  log.read_failed = false;
  cut_at_end_of_text(log);
}

bool read_log_line(LogReader& log, RawPiece& piece) {
  // The usual case: the line's LF lies within the next 199 bytes of this block.
  // Dropping CR bytes can only shorten the line, so it is one whole piece and
  // needs no copy; its CR bytes are dropped when someone looks at its columns.
  std::size_t available = static_cast<std::size_t>(log.end - log.next);
  std::size_t window = available < kPieceBytes ? available : kPieceBytes;
  const void* lf = window != 0 ? std::memchr(log.next, kLf, window) : nullptr;
  if (lf != nullptr) {
    const char* after = static_cast<const char*>(lf) + 1;
    piece.bytes = std::string_view(log.next, after - log.next);
    log.next = after;
    return true;
  }
  return assemble_piece(log, piece);
}

std::size_t copy_piece(const RawPiece& piece, char* out) {
  const char* from = piece.bytes.data();
  const char* end = from + piece.bytes.size();
  char* to = out;
  while (from < end) {
    const void* cr = std::memchr(from, kCr, end - from);
    const char* stop = cr != nullptr ? static_cast<const char*>(cr) : end;
    std::memcpy(to, from, stop - from);
    to += stop - from;
    from = stop + (cr != nullptr ? 1 : 0);
  }
  return static_cast<std::size_t>(to - out);
}

}  // namespace bdtally
