#include "scan/short_text.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace bdtally {

static_assert(offsetof(ShortText, size) == kTextBytes, "the size follows the bytes");

ShortText short_text(std::string_view text) {
  if (text.size() > kTextBytes) text = text.substr(0, kTextBytes);
  ShortText to;
  if (!text.empty()) std::memcpy(to.bytes, text.data(), text.size());
  to.size = static_cast<std::uint8_t>(text.size());
  return to;
}

ShortText short_text(const char* bytes, std::size_t size, const char* readable_end) {
#if defined(__SSE2__)
  if (readable_end - bytes >= static_cast<std::ptrdiff_t>(sizeof(ShortText))) {
    // The 32 bytes at once, those past the end masked off, the size in byte 30:
    // in registers and stored whole, as the text is read back.
    const __m128i index_low =
        _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i index_high =
        _mm_setr_epi8(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m128i n = _mm_set1_epi8(static_cast<char>(size));
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16));
    low = _mm_and_si128(low, _mm_cmpgt_epi8(n, index_low));
    high = _mm_and_si128(high, _mm_cmpgt_epi8(n, index_high));
    high = _mm_insert_epi16(high, static_cast<int>(size), 7);
    ShortText text;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&text), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&text) + 1, high);
    return text;
  }
#elif defined(__wasm_simd128__)
  if (readable_end - bytes >= static_cast<std::ptrdiff_t>(sizeof(ShortText))) {
    // The same with WebAssembly's vectors.
    const v128_t index_low =
        wasm_i8x16_make(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const v128_t index_high =
        wasm_i8x16_make(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const v128_t n = wasm_i8x16_splat(static_cast<std::int8_t>(size));
    v128_t low = wasm_v128_load(bytes);
    v128_t high = wasm_v128_load(bytes + 16);
    low = wasm_v128_and(low, wasm_i8x16_gt(n, index_low));
    high = wasm_v128_and(high, wasm_i8x16_gt(n, index_high));
    high = wasm_i16x8_replace_lane(high, 7, static_cast<std::int16_t>(size));
    ShortText text;
    wasm_v128_store(&text, low);
    wasm_v128_store(reinterpret_cast<char*>(&text) + 16, high);
    return text;
  }
#else
  (void)readable_end;
#endif
  return short_text(std::string_view(bytes, size));
}

}  // namespace bdtally
