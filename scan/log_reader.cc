#include "scan/log_reader.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bdtally {
namespace {

int lowest_bit(std::uint64_t bits) {
#if defined(__GNUC__)
  return __builtin_ctzll(bits);
#else
  int n = 0;
  while ((bits & 1) == 0) bits >>= 1, ++n;
  return n;
#endif
}

// Marks the CR and LF bytes of the window, and ends the window at the first 0x1A:
// in text mode it marks the end of the file, and whatever follows is never read.
// Gives the window's size.
std::size_t mark_line_ends(LogReader& log, const char* bytes, std::size_t size) {
  std::size_t word = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8(kLf);
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i eot = _mm_set1_epi8(kEndOfText);
  for (; at + 64 <= size; at += 64, ++word) {
    std::uint64_t bits = 0;
    __m128i any_eot = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 16 * part));
      __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
      any_eot = _mm_or_si128(any_eot, _mm_cmpeq_epi8(v, eot));
      bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(ends)))
              << (16 * part);
    }
    if (_mm_movemask_epi8(any_eot) != 0) break;  // the bytes below find it
    log.marks[word] = bits;
  }
#endif
  // The rest, a byte at a time: the last part of the block, or the 64 bytes that
  // hold the 0x1A.
  std::uint64_t bits = 0;
  for (; at < size; ++at) {
    char c = bytes[at];
    if (c == kEndOfText) {
      size = at;
      log.data_ended = true;
      break;
    }
    if (c == kLf || c == kCr) bits |= std::uint64_t{1} << (at % 64);
    if (at % 64 == 63) {
      log.marks[word++] = bits;
      bits = 0;
    }
  }
  log.marks[size / 64] = (size / 64 == word ? bits : 0) | std::uint64_t{1} << (size % 64);
  return size;
}

// The first CR or LF at or after `from`, or the window's size.
std::size_t next_mark(const LogReader& log, std::size_t from) {
  std::size_t word = from / 64;
  std::uint64_t bits = log.marks[word] & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) bits = log.marks[++word];
  return word * 64 + lowest_bit(bits);
}

bool next_window(LogReader& log) {
  if (log.data_ended) return false;
  std::size_t got;
  if (log.file != nullptr) {
    got = std::fread(log.block, 1, kBlockBytes, log.file);
    if (got < kBlockBytes) {
      // A read error ends the data just as the end of the file does; the driver
      // reports it once the report has been written.
      if (std::ferror(log.file)) log.read_failed = true;
      log.data_ended = true;
    }
    log.window = log.block;
  } else {
    got = log.memory.size() < kBlockBytes ? log.memory.size() : kBlockBytes;
    log.window = log.memory.data();
    log.memory.remove_prefix(got);
    if (log.memory.empty()) log.data_ended = true;
  }
  log.window_size = mark_line_ends(log, log.window, got);
  log.next = 0;
  return log.window_size != 0;
}

// The general way, run by run between line ends: for a piece that crosses the
// end of a window, is cut at 199 bytes, or holds CR bytes that must go.
bool assemble_piece(LogReader& log, LogPiece& piece) {
  std::size_t stored = 0;
  bool has_lf = false;
  while (stored < kPieceBytes) {
    if (log.next == log.window_size && !next_window(log)) break;
    std::size_t mark = next_mark(log, log.next);
    std::size_t run = mark - log.next;
    if (run > kPieceBytes - stored) run = kPieceBytes - stored;
    std::memcpy(log.assembled + stored, log.window + log.next, run);
    stored += run;
    log.next += run;
    if (stored == kPieceBytes || log.next == log.window_size) continue;
    if (log.window[log.next++] == kLf) {
      has_lf = true;
      break;
    }
  }
  piece.text = std::string_view(log.assembled, stored);
  piece.has_lf = has_lf;
  return stored != 0 || has_lf;
}

}  // namespace

void start_reading(LogReader& log, std::FILE* file) {
  log.file = file;
  log.memory = std::string_view();
  log.window_size = log.next = 0;
  log.data_ended = false;
  log.read_failed = false;
}

void start_reading(LogReader& log, std::string_view bytes) {
  start_reading(log, nullptr);
  log.memory = bytes;
}

bool read_log_line(LogReader& log, LogPiece& piece) {
  // The usual case: the line ends, in LF or CR LF, within the piece's 199 bytes
  // and inside this window, and holds no other CR. It is handed out where it
  // stands, without a copy.
  if (log.next < log.window_size) {
    std::size_t start = log.next;
    std::size_t mark = next_mark(log, start);
    if (mark < log.window_size && mark - start < kPieceBytes) {
      std::size_t after = 0;
      if (log.window[mark] == kLf) {
        after = mark + 1;
      } else if (mark + 1 < log.window_size && log.window[mark + 1] == kLf) {
        after = mark + 2;
      }
      if (after != 0) {
        piece.text = std::string_view(log.window + start, mark - start);
        piece.has_lf = true;
        log.next = after;
        return true;
      }
    }
  }
  return assemble_piece(log, piece);
}

}  // namespace bdtally
