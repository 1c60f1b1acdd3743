#include "scan/byte_marks.h"

// The vector ways can be left out, to test the others on any machine.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(BDTALLY_NO_AVX512) && \
    !defined(BDTALLY_NO_AVX2) && !defined(BDTALLY_NO_SIMD)
#define BDTALLY_AVX512 1
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(BDTALLY_NO_AVX2) && \
    !defined(BDTALLY_NO_SIMD)
#define BDTALLY_AVX2 1
#endif
#if defined(__SSE2__) && !defined(BDTALLY_NO_SIMD)
#define BDTALLY_SSE2 1
#endif
#if defined(__wasm_simd128__) && !defined(BDTALLY_NO_SIMD)
#define BDTALLY_WASM_SIMD128 1
#endif

#if defined(BDTALLY_AVX2)
#include <immintrin.h>
#elif defined(BDTALLY_SSE2)
#include <emmintrin.h>
#elif defined(BDTALLY_WASM_SIMD128)
#include <wasm_simd128.h>
#endif

namespace bdtally {
namespace {

// What marking carries from one word to the next.
struct Marker {
  std::uint64_t starts = 1;    // bit 0: the next word begins a line
  std::size_t line_start = 0;  // where the line that runs into the next word began

  // Completes and stores the marks of word `word` from its LF, CR and opener
  // bits.
  void finish(std::uint64_t lf, std::uint64_t cr, std::uint64_t opener, std::size_t word,
              WordMarks* words) {
    std::size_t base = word * kWordBytes;
    std::uint64_t line_starts = (lf << 1) | starts;
    starts = lf >> (kWordBytes - 1);
    std::uint64_t lone_cr = cr & ~(lf >> 1);
    std::uint64_t may_open = line_starts & (opener | lone_cr);
    // Only the first LF of a word can end a line of 199 bytes or more; its
    // start is marked, in this word or an earlier one.
    std::size_t first_lf =
        base + static_cast<std::size_t>(lowest_bit(lf | (std::uint64_t{1} << 63)));
    if (lf != 0 && first_lf - line_start >= kPieceBytes) {
      std::uint64_t bit = std::uint64_t{1} << (line_start % kWordBytes);
      if (line_start >= base) {
        may_open |= bit;
      } else {
        words[line_start / kWordBytes].may_open |= bit;
      }
    }
    line_start =
        lf != 0 ? base + static_cast<std::size_t>(highest_bit(lf | 1)) + 1 : line_start;
    words[word] = {lf, cr, may_open};
  }
};

// The last, partial word and the word that holds a 0x1A, a byte at a time.
// Gives the end of the marked bytes.
std::size_t mark_tail(const char* bytes, std::size_t at, std::size_t size, char opener,
                      Marker& marker, WordMarks* words) {
  std::uint64_t lf = 0;
  std::uint64_t cr = 0;
  std::uint64_t op = 0;
  std::size_t word = at / kWordBytes;
  for (; at < size; ++at) {
    char c = bytes[at];
    if (c == kEndOfText) break;
    std::uint64_t bit = std::uint64_t{1} << (at % kWordBytes);
    if (c == kLf) lf |= bit;
    if (c == kCr) cr |= bit;
    if (c == opener) op |= bit;
    if (at % kWordBytes == kWordBytes - 1) {
      marker.finish(lf, cr, op, word++, words);
      lf = cr = op = 0;
    }
  }
  // The word of the end, whose bytes past it are no bytes of the block.
  marker.finish(lf, cr, op, word, words);
  return at;
}

// Each vector way marks whole words up to the word that holds a 0x1A and gives
// the bytes it marked.

#if defined(BDTALLY_SSE2)
std::size_t mark_words_sse2(const char* bytes, std::size_t size, char opener,
                            Marker& state, WordMarks* words) {
  const __m128i lf = _mm_set1_epi8(kLf);
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i eot = _mm_set1_epi8(kEndOfText);
  const __m128i op = _mm_set1_epi8(opener);
  Marker marker = state;
  std::size_t at = 0;
  for (; at + kWordBytes <= size; at += kWordBytes) {
    std::uint64_t lf_bits = 0;
    std::uint64_t cr_bits = 0;
    std::uint64_t op_bits = 0;
    __m128i any_eot = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
      __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 16 * part));
      any_eot = _mm_or_si128(any_eot, _mm_cmpeq_epi8(v, eot));
      auto bits = [part](__m128i mask) {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(mask))}
               << (16 * part);
      };
      lf_bits |= bits(_mm_cmpeq_epi8(v, lf));
      cr_bits |= bits(_mm_cmpeq_epi8(v, cr));
      op_bits |= bits(_mm_cmpeq_epi8(v, op));
    }
    if (_mm_movemask_epi8(any_eot) != 0) break;
    marker.finish(lf_bits, cr_bits, op_bits, at / kWordBytes, words);
  }
  state = marker;
  return at;
}
#endif

#if defined(BDTALLY_WASM_SIMD128)
std::size_t mark_words_wasm_simd128(const char* bytes, std::size_t size, char opener,
                                    Marker& state, WordMarks* words) {
  const v128_t lf = wasm_i8x16_splat(kLf);
  const v128_t cr = wasm_i8x16_splat(kCr);
  const v128_t eot = wasm_i8x16_splat(kEndOfText);
  const v128_t op = wasm_i8x16_splat(opener);
  Marker marker = state;
  std::size_t at = 0;
  for (; at + kWordBytes <= size; at += kWordBytes) {
    std::uint64_t lf_bits = 0;
    std::uint64_t cr_bits = 0;
    std::uint64_t op_bits = 0;
    v128_t any_eot = wasm_i8x16_splat(0);
    for (int part = 0; part < 4; ++part) {
      v128_t v = wasm_v128_load(bytes + at + 16 * part);
      any_eot = wasm_v128_or(any_eot, wasm_i8x16_eq(v, eot));
      auto bits = [part](v128_t mask) {
        return std::uint64_t{wasm_i8x16_bitmask(mask)} << (16 * part);
      };
      lf_bits |= bits(wasm_i8x16_eq(v, lf));
      cr_bits |= bits(wasm_i8x16_eq(v, cr));
      op_bits |= bits(wasm_i8x16_eq(v, op));
    }
    if (wasm_v128_any_true(any_eot)) break;
    marker.finish(lf_bits, cr_bits, op_bits, at / kWordBytes, words);
  }
  state = marker;
  return at;
}
#endif

#if defined(BDTALLY_AVX2)
__attribute__((target("avx2"))) std::size_t mark_words_avx2(const char* bytes,
                                                            std::size_t size, char opener,
                                                            Marker& state,
                                                            WordMarks* words) {
  const __m256i lf = _mm256_set1_epi8(kLf);
  const __m256i cr = _mm256_set1_epi8(kCr);
  const __m256i eot = _mm256_set1_epi8(kEndOfText);
  const __m256i op = _mm256_set1_epi8(opener);
  Marker marker = state;
  std::size_t at = 0;
  for (; at + kWordBytes <= size; at += kWordBytes) {
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 32));
    __m256i any_eot =
        _mm256_or_si256(_mm256_cmpeq_epi8(low, eot), _mm256_cmpeq_epi8(high, eot));
    if (!_mm256_testz_si256(any_eot, any_eot)) break;
    auto bits = [ low, high ](__m256i c) __attribute__((target("avx2"))) {
      std::uint32_t l =
          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, c)));
      std::uint32_t h =
          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, c)));
      return (std::uint64_t{h} << 32) | l;
    };
    marker.finish(bits(lf), bits(cr), bits(op), at / kWordBytes, words);
  }
  state = marker;
  return at;
}

bool has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

#if defined(BDTALLY_AVX512)
// A word in one vector, compared straight into bit masks.
__attribute__((target("avx512bw"))) std::size_t mark_words_avx512(
    const char* bytes, std::size_t size, char opener, Marker& state, WordMarks* words) {
  const __m512i lf = _mm512_set1_epi8(kLf);
  const __m512i cr = _mm512_set1_epi8(kCr);
  const __m512i eot = _mm512_set1_epi8(kEndOfText);
  const __m512i op = _mm512_set1_epi8(opener);
  Marker marker = state;
  std::size_t at = 0;
  for (; at + kWordBytes <= size; at += kWordBytes) {
    __m512i v = _mm512_loadu_si512(bytes + at);
    if (_mm512_cmpeq_epi8_mask(v, eot) != 0) break;
    marker.finish(_mm512_cmpeq_epi8_mask(v, lf), _mm512_cmpeq_epi8_mask(v, cr),
                  _mm512_cmpeq_epi8_mask(v, op), at / kWordBytes, words);
  }
  state = marker;
  return at;
}

bool has_avx512() {
  static const bool has = __builtin_cpu_supports("avx512bw");
  return has;
}
#endif

}  // namespace

MarkedBlock mark_bytes(const char* bytes, std::size_t size, char opener,
                       WordMarks* words) {
  std::size_t at = 0;
  Marker marker;
#if defined(BDTALLY_AVX512)
  if (has_avx512()) {
    at = mark_words_avx512(bytes, size, opener, marker, words);
  } else if (has_avx2()) {
    at = mark_words_avx2(bytes, size, opener, marker, words);
  } else {
    at = mark_words_sse2(bytes, size, opener, marker, words);
  }
#elif defined(BDTALLY_AVX2)
  at = has_avx2() ? mark_words_avx2(bytes, size, opener, marker, words)
                  : mark_words_sse2(bytes, size, opener, marker, words);
#elif defined(BDTALLY_SSE2)
  at = mark_words_sse2(bytes, size, opener, marker, words);
#elif defined(BDTALLY_WASM_SIMD128)
  at = mark_words_wasm_simd128(bytes, size, opener, marker, words);
#endif
  std::size_t end = mark_tail(bytes, at, size, opener, marker, words);
  return {end, marker.line_start};
}

const char* marking_variant() {
#if defined(BDTALLY_AVX512)
  if (has_avx512()) return "avx512";
#endif
#if defined(BDTALLY_AVX2)
  return has_avx2() ? "avx2" : "sse2";
#elif defined(BDTALLY_SSE2)
  return "sse2";
#elif defined(BDTALLY_WASM_SIMD128)
  return "wasm-simd128";
#else
  return "plain";
#endif
}

}  // namespace bdtally
