#include "scan/byte_marks.h"

#include <cstring>

#include "base/vectors.h"

namespace bdtally {
namespace {

// The start of the line that the first LF of word `word` ends, the words
// before it back to `run_start` holding none: after the last LF before them, or
// the window's first byte. If it is a long line, its start is marked.
// Long lines are rare, and so is this look back at the marks already stored.
__attribute__((noinline)) void mark_if_long(std::size_t word, std::size_t run_start,
                                            std::size_t long_line, WordMarks* words) {
  const std::size_t line_start =
      run_start == 0
          ? 0
          : (run_start - 1) * kWordBytes +
                static_cast<std::size_t>(highest_bit(words[run_start - 1].lf)) + 1;
  const std::size_t first_lf =
      word * kWordBytes + static_cast<std::size_t>(lowest_bit(words[word].lf));
  if (first_lf - line_start >= long_line) {
    words[line_start / kWordBytes].look_at |= std::uint64_t{1}
                                              << (line_start % kWordBytes);
  }
}

// What marking carries from one word to the next.
struct Marker {
  // Lines this long before their LF are long: the second form of the piece
  // rule (log_reader.h), given kPieceBytes by the reader. It counts CR bytes,
  // which the rule does not, so it marks a few lines that are not long: a
  // marked line start is only looked at more closely, never cut by the mark.
  std::size_t long_line;
  // Only a line that runs through this many whole words without LF, or more,
  // can be long: the LF before it lies at best at the start of the word before
  // them, the LF after it at the end of the word after, 63 + 64 * n + 63 bytes
  // apart with n words between. Two at least (mark_bytes requires lines of
  // kShortestLongLine bytes or more), so that only a word without LF after
  // another without LF starts a closer look.
  std::size_t min_words_between =
      (long_line - 2 * (kWordBytes - 1) + kWordBytes - 1) / kWordBytes;
  static_assert(kShortestLongLine - 2 * (kWordBytes - 1) > kWordBytes,
                "a long line runs through two whole words without LF");
  std::uint64_t starts = 1;   // bit 0: the next word begins a line
  std::uint64_t last_lf = 1;  // the LF marks of the word before; not 0 at the start
  bool in_run = false;        // the words since run_start hold no LF, two or more
  std::size_t run_start = 0;
  bool end_of_text = false;  // a 0x1A among the words marked

  // Completes and stores the marks of word `word` from its LF, CR and opener
  // bits.
  void finish(std::uint64_t lf, std::uint64_t cr, std::uint64_t opener, std::size_t word,
              WordMarks* words) {
    const std::uint64_t line_starts = (lf << 1) | starts;
    starts = lf >> (kWordBytes - 1);
    // The CR rule (log_reader.h): a CR that no LF follows is dropped, and the
    // line's opener may stand behind it.
    const std::uint64_t lone_cr = cr & ~(lf >> 1);
    words[word] = {lf, lf | cr, line_starts & (opener | lone_cr)};
  }

  // The end of a run of words without LF at word `word`, whose LF `lf` ends the
  // line through them: its start is marked if it is a long line.
  void end_run(std::uint64_t lf, std::size_t word, WordMarks* words) {
    in_run = false;
    last_lf = lf;
    if (word - run_start >= min_words_between) {
      mark_if_long(word, run_start, long_line, words);
    }
  }

  // Where the last line of the words marked starts: after the last LF, or at
  // the first byte when they hold none. REQUIRES: `end_word` words were marked.
  std::size_t last_line(std::size_t end_word, const WordMarks* words) const {
    std::size_t word = end_word;
    while (word > 0 && words[word - 1].lf == 0) --word;
    if (word == 0) return 0;
    return (word - 1) * kWordBytes +
           static_cast<std::size_t>(highest_bit(words[word - 1].lf)) + 1;
  }
};

}  // namespace

// The marking of whole words, written once in scan/mark_words.inl and compiled
// for each way below (the SIMD variants and plain 64-bit words), each with its
// own Bytes64: 64 bytes compared with a byte at a time into a word of bits, or
// looked through for one (has), which needs no bits. The count of a piece in
// the marks (scan/count_words.inl) beside it, each way with its own
// count_set_bits: the processors of the AVX ways all have an instruction for
// it, and WebAssembly has one.

// The count and the select of set bits for the ways whose processors need
// not have an instruction for either; WebAssembly has one for the count.
namespace portable {
#if defined(__wasm__)
int count_set_bits(std::uint64_t bits) { return __builtin_popcountll(bits); }
#else
int count_set_bits(std::uint64_t bits) { return count_bits(bits); }
#endif
int select_set_bit(std::uint64_t bits, int k) { return select_bit(bits, k); }
}  // namespace portable

#if defined(BDTALLY_X86_SIMD)
BDTALLY_TARGET_REGION("avx512bw,popcnt,bmi,bmi2")
namespace avx512 {
int count_set_bits(std::uint64_t bits) { return __builtin_popcountll(bits); }
// Every processor with AVX-512 deposits bits fast (those with AVX2 alone not
// all: some take hundreds of cycles).
int select_set_bit(std::uint64_t bits, int k) {
  return lowest_bit(_pdep_u64(std::uint64_t{1} << k, bits));
}
struct Bytes64 {
  __m512i v;
  static Bytes64 load(const char* bytes) { return {_mm512_loadu_si512(bytes)}; }
  std::uint64_t eq(char c) const {
    return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c));
  }
  using Seen = std::uint64_t;
  static Seen nothing_seen() { return 0; }
  Seen see(char c, Seen seen) const { return seen | eq(c); }
  static bool seen_any(Seen seen) { return seen != 0; }
};
#include "scan/count_words.inl"
#include "scan/mark_words.inl"
}  // namespace avx512
BDTALLY_END_TARGET_REGION

BDTALLY_TARGET_REGION("avx2,popcnt")
namespace avx2 {
int count_set_bits(std::uint64_t bits) { return __builtin_popcountll(bits); }
using portable::select_set_bit;
struct Bytes64 {
  __m256i low;
  __m256i high;
  static Bytes64 load(const char* bytes) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32))};
  }
  std::uint64_t eq(char c) const {
    const __m256i all = _mm256_set1_epi8(c);
    const std::uint32_t l =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, all)));
    const std::uint32_t h =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, all)));
    return (std::uint64_t{h} << 32) | l;
  }
  using Seen = __m256i;
  static Seen nothing_seen() { return _mm256_setzero_si256(); }
  Seen see(char c, Seen seen) const {
    const __m256i all = _mm256_set1_epi8(c);
    return _mm256_or_si256(
        seen, _mm256_or_si256(_mm256_cmpeq_epi8(low, all), _mm256_cmpeq_epi8(high, all)));
  }
  static bool seen_any(Seen seen) { return _mm256_movemask_epi8(seen) != 0; }
};
#include "scan/count_words.inl"
#include "scan/mark_words.inl"
}  // namespace avx2
BDTALLY_END_TARGET_REGION
#endif

#if defined(BDTALLY_BYTES16)
// SSE2 or WebAssembly's SIMD128: the build's own vectors, four to a word.
namespace vector16 {
using portable::count_set_bits;
using portable::select_set_bit;
struct Bytes64 {
  Bytes16 part[4];
  static Bytes64 load(const char* bytes) {
    return {{Bytes16::load(bytes), Bytes16::load(bytes + 16), Bytes16::load(bytes + 32),
             Bytes16::load(bytes + 48)}};
  }
  std::uint64_t eq(char c) const {
    return std::uint64_t{part[0].eq(c)} | std::uint64_t{part[1].eq(c)} << 16 |
           std::uint64_t{part[2].eq(c)} << 32 | std::uint64_t{part[3].eq(c)} << 48;
  }
  using Seen = Bytes16;
  static Seen nothing_seen() { return Bytes16::zero(); }
  Seen see(char c, Seen seen) const {
    return seen | part[0].equal(c) | part[1].equal(c) | part[2].equal(c) |
           part[3].equal(c);
  }
  static bool seen_any(Seen seen) { return seen.any(); }
};
#include "scan/count_words.inl"
#include "scan/mark_words.inl"
}  // namespace vector16
#endif

// Without vectors: eight bytes to a 64-bit number. A byte equal to c is a zero
// byte of x ^ c...c; the sum below sets the top bit of exactly the other bytes,
// with no carry from one byte into the next.
namespace plain {
using portable::count_set_bits;
using portable::select_set_bit;
struct Bytes64 {
  std::uint64_t part[8];
  static Bytes64 load(const char* bytes) {
    Bytes64 word;
    std::memcpy(word.part, bytes, sizeof word.part);
    return word;
  }
  std::uint64_t eq(char c) const {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t all = 0x0101010101010101u * static_cast<unsigned char>(c);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
      const std::uint64_t x = part[i] ^ all;
      const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);  // 0x80 in each
      // The eight top bits gathered into one byte, byte 0's lowest.
      bits |= (((zero >> 7) * 0x0102040810204080u) >> 56) << (8 * i);
    }
    return bits;
  }
  // A zero byte of some x sets a top bit in what is seen.
  using Seen = std::uint64_t;
  static Seen nothing_seen() { return 0; }
  Seen see(char c, Seen seen) const {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    for (int i = 0; i < 8; ++i) {
      const std::uint64_t x = part[i] ^ (kOnes * static_cast<unsigned char>(c));
      seen |= (x - kOnes) & ~x & (0x80 * kOnes);
    }
    return seen;
  }
  static bool seen_any(Seen seen) { return seen != 0; }
};
#include "scan/count_words.inl"
#include "scan/mark_words.inl"
}  // namespace plain

namespace {

using MarkWords = void (*)(const char*, std::size_t, std::size_t, char, Marker&,
                           WordMarks*);
using CountPiece = CountedPiece (*)(const WordMarks*, std::size_t, std::size_t,
                                    std::size_t);

struct Variant {
  const char* name;
  bool (*runs_here)();
  MarkWords mark_words;
  CountPiece count_piece;
};

bool always() { return true; }
#if defined(BDTALLY_X86_SIMD)
bool has_avx512() {
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt") &&
         __builtin_cpu_supports("bmi2");
}
bool has_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
#endif

// The ways of this build, the best first: the first that the processor runs is
// the one used.
constexpr Variant kVariants[] = {
#if defined(BDTALLY_X86_SIMD)
    {"avx512", has_avx512, avx512::mark_words, avx512::count_piece},
    {"avx2", has_avx2, avx2::mark_words, avx2::count_piece},
    {"sse2", always, vector16::mark_words, vector16::count_piece},
#elif defined(BDTALLY_WASM_SIMD128)
    {"wasm-simd128", always, vector16::mark_words, vector16::count_piece},
#endif
    {"plain", always, plain::mark_words, plain::count_piece},
};

const Variant* best_variant() {
  for (const Variant& variant : kVariants) {
    if (variant.runs_here()) return &variant;
  }
  return nullptr;  // never: plain runs everywhere
}

const Variant* g_variant = best_variant();

}  // namespace

MarkedBytes mark_bytes(const char* bytes, std::size_t size, char opener,
                       std::size_t long_line, WordMarks* words) {
  Marker marker{long_line};
  const std::size_t whole = size / kWordBytes;
  g_variant->mark_words(bytes, 0, whole, opener, marker, words);
  // The last word, partial or empty, marked the same way from a copy whose
  // bytes past the end are zeros: no line end, CR or opener.
  char last[kWordBytes] = {};
  std::memcpy(last, bytes + whole * kWordBytes, size % kWordBytes);
  g_variant->mark_words(last, whole, whole + 1, opener, marker, words);
  return {marker.last_line(whole + 1, words), marker.end_of_text};
}

CountedPiece count_piece(const WordMarks* words, std::size_t size, std::size_t from,
                         std::size_t room) {
  return g_variant->count_piece(words, size, from, room);
}

const char* marking_variant() { return g_variant->name; }

const char* runnable_marking_variant(int i) {
  for (const Variant& variant : kVariants) {
    if (variant.runs_here() && i-- == 0) return variant.name;
  }
  return nullptr;
}

bool use_marking_variant(std::string_view name) {
  for (const Variant& variant : kVariants) {
    if (variant.runs_here() && name == variant.name) {
      g_variant = &variant;
      return true;
    }
  }
  return false;
}

}  // namespace bdtally
