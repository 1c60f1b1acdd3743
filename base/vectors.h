// The vector instructions the input side may use, in one place: the build's own
// 16-byte vectors (SSE2 on x86-64, SIMD128 on WebAssembly), and regions of code
// compiled for a processor feature beyond the build's, chosen at run time.
// BDTALLY_NO_SIMD makes every file plain, for tests and for other machines.
#pragma once

#include <cstddef>
#include <cstdint>

// Every toolchain the tool is built with is GCC's or Clang's (mingw-w64's g++ and
// clang for WebAssembly among them): their builtins are used without a stand-in.
#if !defined(__GNUC__)
#error "bdtally is built with GCC or Clang"
#endif

#if !defined(BDTALLY_NO_SIMD) && defined(__x86_64__)
#define BDTALLY_X86_SIMD 1
#include <immintrin.h>
#elif !defined(BDTALLY_NO_SIMD) && defined(__wasm_simd128__)
#define BDTALLY_WASM_SIMD128 1
#include <wasm_simd128.h>
#endif

#define BDTALLY_PRAGMA(text) _Pragma(#text)
// Every function defined from BDTALLY_TARGET_REGION("avx2") to the region's end,
// inline functions and templates included, is compiled for that target, and
// may only run where the processor has it.
#if defined(__clang__)
#define BDTALLY_TARGET_REGION(isa) \
  BDTALLY_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define BDTALLY_END_TARGET_REGION BDTALLY_PRAGMA(clang attribute pop)
#else
#define BDTALLY_TARGET_REGION(isa) \
  BDTALLY_PRAGMA(GCC push_options) BDTALLY_PRAGMA(GCC target(isa))
#define BDTALLY_END_TARGET_REGION BDTALLY_PRAGMA(GCC pop_options)
#endif

namespace bdtally {

#if defined(BDTALLY_X86_SIMD) || defined(BDTALLY_WASM_SIMD128)
#define BDTALLY_BYTES16 1

/// Sixteen bytes in one of the build's own vectors.
struct Bytes16 {
#if defined(BDTALLY_X86_SIMD)
  __m128i v;

  static Bytes16 load(const void* bytes) {
    return {_mm_loadu_si128(static_cast<const __m128i*>(bytes))};
  }
  static Bytes16 zero() { return {_mm_setzero_si128()}; }
  void store(void* bytes) const { _mm_storeu_si128(static_cast<__m128i*>(bytes), v); }
  /// Bit i for byte i that equals `c`.
  std::uint32_t eq(char c) const { return mask(equal(c)); }
  /// Each byte that equals `c` as 0xFF, the others as 0.
  Bytes16 equal(char c) const { return {_mm_cmpeq_epi8(v, _mm_set1_epi8(c))}; }
  static std::uint32_t mask(Bytes16 bytes) {
    return static_cast<std::uint16_t>(_mm_movemask_epi8(bytes.v));
  }
  /// The bytes where `keep` has bits, the others zero.
  Bytes16 operator&(Bytes16 keep) const { return {_mm_and_si128(v, keep.v)}; }
  /// With 16-bit lane `lane` (bytes 2 * lane and the next) set to `value`.
  template <int lane>
  Bytes16 with_lane16(std::uint16_t value) const {
    return {_mm_insert_epi16(v, value, lane)};
  }
  /// Whether any byte is not zero.
  bool any() const {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) != 0xFFFF;
  }
  Bytes16 operator|(Bytes16 other) const { return {_mm_or_si128(v, other.v)}; }
#else
  v128_t v;

  static Bytes16 load(const void* bytes) { return {wasm_v128_load(bytes)}; }
  static Bytes16 zero() { return {wasm_i64x2_const(0, 0)}; }
  void store(void* bytes) const { wasm_v128_store(bytes, v); }
  std::uint32_t eq(char c) const { return wasm_i8x16_bitmask(equal(c).v); }
  Bytes16 equal(char c) const { return {wasm_i8x16_eq(v, wasm_i8x16_splat(c))}; }
  Bytes16 operator&(Bytes16 keep) const { return {wasm_v128_and(v, keep.v)}; }
  template <int lane>
  Bytes16 with_lane16(std::uint16_t value) const {
    return {wasm_i16x8_replace_lane(v, lane, static_cast<std::int16_t>(value))};
  }
  bool any() const { return wasm_v128_any_true(v); }
  Bytes16 operator|(Bytes16 other) const { return {wasm_v128_or(v, other.v)}; }
#endif
};
#endif

}  // namespace bdtally
