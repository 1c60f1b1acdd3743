#include "scan/byte_marks.h"

// The vector ways can be left out, to test the others on any machine.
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

constexpr std::size_t kWordBytes = 64;

// Completes a word's marks from its LF, CR and opener bits. `starts` carries the
// line start after an LF in the last byte of the word before.
WordMarks word_marks(std::uint64_t lf, std::uint64_t cr, std::uint64_t opener,
                     std::uint64_t& starts) {
  std::uint64_t line_starts = (lf << 1) | starts;
  starts = lf >> (kWordBytes - 1);
  std::uint64_t lone_cr = cr & ~(lf >> 1);
  return {lf, cr, line_starts & (opener | lone_cr)};
}

// The last, partial word and the word that holds a 0x1A, a byte at a time.
// Gives the end of the marked bytes.
std::size_t mark_tail(const char* bytes, std::size_t at, std::size_t size, char opener,
                      std::uint64_t starts, WordMarks* words) {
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
      words[word++] = word_marks(lf, cr, op, starts);
      lf = cr = op = 0;
    }
  }
  // The word of the end, whose bytes past it are no bytes of the block.
  words[word] = word_marks(lf, cr, op, starts);
  return at;
}

#if defined(BDTALLY_SSE2)
// Whole words, 16 bytes at a time, up to the word that holds a 0x1A. Gives the
// bytes marked.
std::size_t mark_words_sse2(const char* bytes, std::size_t size, char opener,
                            std::uint64_t& starts, WordMarks* words) {
  const __m128i lf = _mm_set1_epi8(kLf);
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i eot = _mm_set1_epi8(kEndOfText);
  const __m128i op = _mm_set1_epi8(opener);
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
    words[at / kWordBytes] = word_marks(lf_bits, cr_bits, op_bits, starts);
  }
  return at;
}
#endif

#if defined(BDTALLY_AVX2)
// The same with 32-byte vectors, for processors that have them.
__attribute__((target("avx2"))) std::size_t mark_words_avx2(const char* bytes,
                                                            std::size_t size, char opener,
                                                            std::uint64_t& starts,
                                                            WordMarks* words) {
  const __m256i lf = _mm256_set1_epi8(kLf);
  const __m256i cr = _mm256_set1_epi8(kCr);
  const __m256i eot = _mm256_set1_epi8(kEndOfText);
  const __m256i op = _mm256_set1_epi8(opener);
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
    words[at / kWordBytes] = word_marks(bits(lf), bits(cr), bits(op), starts);
  }
  return at;
}

bool has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

std::size_t mark_bytes(const char* bytes, std::size_t size, char opener,
                       WordMarks* words) {
  std::size_t at = 0;
  std::uint64_t starts = 1;  // the first byte starts a line
#if defined(BDTALLY_AVX2)
  at = has_avx2() ? mark_words_avx2(bytes, size, opener, starts, words)
                  : mark_words_sse2(bytes, size, opener, starts, words);
#elif defined(BDTALLY_SSE2)
  at = mark_words_sse2(bytes, size, opener, starts, words);
#endif
  return mark_tail(bytes, at, size, opener, starts, words);
}

const char* marking_variant() {
#if defined(BDTALLY_AVX2)
  return has_avx2() ? "avx2" : "sse2";
#elif defined(BDTALLY_SSE2)
  return "sse2";
#else
  return "plain";
#endif
}

}  // namespace bdtally
