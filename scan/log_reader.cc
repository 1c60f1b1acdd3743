#include "scan/log_reader.h"

#include <cstring>

// The vector marking can be left out, to test the other ways on any machine.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(BDTALLY_NO_AVX2) && \
    !defined(BDTALLY_NO_SIMD)
#define BDTALLY_AVX2 1
#endif
#if defined(__SSE2__) && !defined(BDTALLY_NO_SIMD)
#define BDTALLY_SSE2 1
#endif

#if defined(BDTALLY_AVX2)
#include <immintrin.h>
#elif defined(BDTALLY_SSE2)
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

// The marks of one 64-byte word, bit i for byte i.
struct WordMarks {
  std::uint64_t lf;
  std::uint64_t cr;
  std::uint64_t may_open;  // the byte sought, or a CR not followed by LF
};

// What marking carries from one word to the next.
struct MarkingState {
  std::uint64_t carry = 1;     // an LF ended the word before: a line may start here
  std::size_t line_start = 0;  // where the line that runs into this word began
};

int highest_bit(std::uint64_t bits) {
#if defined(__GNUC__)
  return 63 - __builtin_clzll(bits);
#else
  int n = 63;
  while ((bits >> n) == 0) --n;
  return n;
#endif
}

void store_word(LogReader& log, std::size_t word, const WordMarks& m,
                MarkingState& state) {
  log.marks[word] = m.lf | m.cr;
  log.start_marks[word] = ((m.lf << 1) | state.carry) & m.may_open;
  log.long_marks[word] = 0;
  state.carry = m.lf >> 63;
  if (m.lf != 0) {
    // Only the first line end of a word can close a line longer than a piece.
    std::size_t first_lf = word * 64 + lowest_bit(m.lf);
    if (first_lf - state.line_start >= kPieceBytes) {
      log.long_marks[state.line_start / 64] |= std::uint64_t{1}
                                               << (state.line_start % 64);
    }
    state.line_start = word * 64 + highest_bit(m.lf) + 1;
  }
}

#if defined(BDTALLY_SSE2)
// Whole words while a byte remains after them (each load reaches one byte past
// its 16, to tell a CR LF), up to the word that holds a 0x1A. Gives the bytes
// marked.
std::size_t mark_words_sse2(LogReader& log, const char* bytes, std::size_t size,
                            MarkingState& state) {
  const __m128i lf = _mm_set1_epi8(kLf);
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i eot = _mm_set1_epi8(kEndOfText);
  const __m128i sought = _mm_set1_epi8(log.starts_sought);
  std::size_t at = 0;
  for (; at + 64 < size; at += 64) {
    WordMarks m = {0, 0, 0};
    __m128i any_eot = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
      const char* chunk = bytes + at + 16 * part;
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
      __m128i then = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 1));
      __m128i is_cr = _mm_cmpeq_epi8(v, cr);
      __m128i may_open = _mm_or_si128(_mm_cmpeq_epi8(v, sought),
                                      _mm_andnot_si128(_mm_cmpeq_epi8(then, lf), is_cr));
      any_eot = _mm_or_si128(any_eot, _mm_cmpeq_epi8(v, eot));
      int shift = 16 * part;
      auto bits = [shift](__m128i mask) {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(mask))}
               << shift;
      };
      m.lf |= bits(_mm_cmpeq_epi8(v, lf));
      m.cr |= bits(is_cr);
      m.may_open |= bits(may_open);
    }
    if (_mm_movemask_epi8(any_eot) != 0) break;
    store_word(log, at / 64, m, state);
  }
  return at;
}
#endif

#if defined(BDTALLY_AVX2)
// The same with 32-byte vectors, for processors that have them.
__attribute__((target("avx2"))) std::size_t mark_words_avx2(LogReader& log,
                                                            const char* bytes,
                                                            std::size_t size,
                                                            MarkingState& state) {
  const __m256i lf = _mm256_set1_epi8(kLf);
  const __m256i cr = _mm256_set1_epi8(kCr);
  const __m256i eot = _mm256_set1_epi8(kEndOfText);
  const __m256i sought = _mm256_set1_epi8(log.starts_sought);
  std::size_t at = 0;
  for (; at + 64 < size; at += 64) {
    WordMarks m = {0, 0, 0};
    __m256i any_eot = _mm256_setzero_si256();
    for (int part = 0; part < 2; ++part) {
      const char* chunk = bytes + at + 32 * part;
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk));
      __m256i then = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + 1));
      __m256i is_cr = _mm256_cmpeq_epi8(v, cr);
      __m256i may_open =
          _mm256_or_si256(_mm256_cmpeq_epi8(v, sought),
                          _mm256_andnot_si256(_mm256_cmpeq_epi8(then, lf), is_cr));
      any_eot = _mm256_or_si256(any_eot, _mm256_cmpeq_epi8(v, eot));
      int shift = 32 * part;
      auto bits = [shift](__m256i mask) __attribute__((target("avx2"))) {
        return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(mask))}
               << shift;
      };
      m.lf |= bits(_mm256_cmpeq_epi8(v, lf));
      m.cr |= bits(is_cr);
      m.may_open |= bits(may_open);
    }
    if (!_mm256_testz_si256(any_eot, any_eot)) break;
    store_word(log, at / 64, m, state);
  }
  return at;
}

bool has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Marks the CR and LF bytes of the window, its LF bytes alone, and, once the
// byte that skip_lines_not_beginning_with seeks is known, the starts of lines
// that begin with it or with a CR other than that of a CR LF. Ends the window
// at the first 0x1A: in text mode it marks the end of the file, and whatever
// follows is never read. Gives the window's size.
std::size_t mark_window(LogReader& log, const char* bytes, std::size_t size) {
  MarkingState state;
  std::size_t at = 0;
#if defined(BDTALLY_AVX2)
  if (has_avx2()) {
    at = mark_words_avx2(log, bytes, size, state);
  } else {
    at = mark_words_sse2(log, bytes, size, state);
  }
#elif defined(BDTALLY_SSE2)
  at = mark_words_sse2(log, bytes, size, state);
#endif
  // The rest, a byte at a time: the end of the block, or the word that holds
  // the 0x1A.
  const char sought = log.starts_sought;
  std::size_t word = at / 64;
  WordMarks m = {0, 0, 0};
  for (; at < size; ++at) {
    char c = bytes[at];
    if (c == kEndOfText) {
      size = at;
      log.data_ended = true;
      break;
    }
    std::uint64_t bit = std::uint64_t{1} << (at % 64);
    bool cr_lf = c == kCr && at + 1 < size && bytes[at + 1] == kLf;
    if (c == kLf) m.lf |= bit;
    if (c == kCr) m.cr |= bit;
    if (c == sought || (c == kCr && !cr_lf)) m.may_open |= bit;
    if (at % 64 == 63) {
      store_word(log, word++, m, state);
      m = {0, 0, 0};
    }
  }
  // The end of the window is marked as a line end and a line start, so that
  // every search stops there.
  std::size_t last = size / 64;
  if (last != word) m = {0, 0, 0};
  std::uint64_t end_bit = std::uint64_t{1} << (size % 64);
  store_word(log, last, m, state);
  log.marks[last] |= end_bit;
  log.start_marks[last] |= end_bit;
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
  log.window_size = mark_window(log, log.window, got);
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
  log.at_line_start = has_lf;
  return stored != 0 || has_lf;
}

// Whether a line that starts in [from, to) runs over 199 bytes and so would be
// cut into pieces, each tried on its own.
bool has_long_line(const LogReader& log, std::size_t from, std::size_t to) {
  if (from == to) return false;
  std::size_t first = from / 64;
  std::size_t last = (to - 1) / 64;
  for (std::size_t word = first; word <= last; ++word) {
    std::uint64_t bits = log.long_marks[word];
    if (word == first) bits &= ~std::uint64_t{0} << (from % 64);
    if (word == last && (to % 64) != 0) bits &= ~(~std::uint64_t{0} << (to % 64));
    if (bits != 0) return true;
  }
  return false;
}

}  // namespace

void start_reading(LogReader& log, std::FILE* file) {
  log.file = file;
  log.memory = std::string_view();
  log.window_size = log.next = 0;
  log.data_ended = false;
  log.read_failed = false;
  log.at_line_start = true;
  log.starts_sought = 0;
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
        log.at_line_start = true;
        return true;
      }
    }
  }
  return assemble_piece(log, piece);
}

void skip_lines_not_beginning_with(LogReader& log, char c) {
  // Only from the start of a line, and only over lines short enough to be whole
  // pieces: then the lines passed over are exactly the pieces that would have
  // been read, and none of them begins with `c`, or with a CR that might hide it.
  if (!log.at_line_start || log.next == log.window_size) return;
  if (log.starts_sought != c) {
    // From the next window on, the marks come with the others. The starts in
    // this window are marked now, from its first byte: only those after `from`
    // are used, and they follow an LF.
    log.starts_sought = c;
    const char* window = log.window;
    std::size_t size = log.window_size;
    bool ended = log.data_ended;
    mark_window(log, window, size);
    log.data_ended = ended;
  }
  std::size_t from = log.next;
  std::size_t word = from / 64;
  std::uint64_t bits = log.start_marks[word] & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) bits = log.start_marks[++word];
  std::size_t to = word * 64 + lowest_bit(bits);
  if (to == log.window_size) {
    // No such line in this window. Stop at the start of its last line, which
    // may run on into the next window and be cut there.
    while (to > from && log.window[to - 1] != kLf) --to;
  }
  if (!has_long_line(log, from, to)) log.next = to;
}

}  // namespace bdtally
