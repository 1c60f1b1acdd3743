// The marking pass: one bit for each byte of a block that is an LF, a CR, or the
// start of a line that needs a closer look, 64 bytes to a word. The log reader
// finds line ends, line starts and long lines in these words instead of in the
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bdtally {

inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';

/// The bytes that one word of marks stands for.
inline constexpr std::size_t kWordBytes = 64;

/// The marks of 64 bytes; bit i stands for byte i.
struct WordMarks {
  std::uint64_t lf;
  std::uint64_t cr;
  /// Starts of lines (the first byte, and every byte after an LF) that need a
  /// closer look: those that hold the opener, or a CR that no LF follows, which
  /// is dropped and may hide the opener behind it (a CR in the last byte of a
  /// word counts as such a CR), and those of long lines, `long_line` bytes or
  /// more before their LF, which may come in several pieces.
  std::uint64_t look_at;
};

/// The shortest length that mark_bytes takes for a long line: 63 + 64 + 64 + 0,
/// so that every long line runs through two whole words without LF.
inline constexpr std::size_t kShortestLongLine = 191;

/// Marks bytes[0, size) in words[0, size / kWordBytes] and gives where the last
/// line starts (`size` after a final LF). The bits of bytes past `size` are 0
/// in its word; later words are not written. The last line, which no LF ends,
/// is no long line here, however long.
/// REQUIRES: words has room for size / kWordBytes + 1 words, and
/// long_line >= kShortestLongLine.
std::size_t mark_bytes(const char* bytes, std::size_t size, char opener,
                       std::size_t long_line, WordMarks* words);

/// Which way mark_bytes works: the best of this build's that the processor
/// runs, "avx512", "avx2", "sse2", "wasm-simd128" or "plain".
const char* marking_variant();

/// For tests: the ways of this build that the processor runs, the best first;
/// null past the last.
const char* runnable_marking_variant(int i);

/// For tests: marks the way named from now on. False when the build or the
/// processor has no such way.
bool use_marking_variant(std::string_view name);

/// The lowest and the highest set bit of a word of marks. REQUIRES: bits != 0.
inline int lowest_bit(std::uint64_t bits) { return __builtin_ctzll(bits); }
inline int highest_bit(std::uint64_t bits) { return 63 - __builtin_clzll(bits); }

/// The bits of a word of marks for the byte at `at` and those after it.
inline std::uint64_t bits_from(std::size_t at) {
  return ~std::uint64_t{0} << (at % kWordBytes);
}

/// The set bits of a word, counted in the word itself: the processors the tool
/// is built for need not have an instruction for it.
inline int count_bits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((bits * 0x0101010101010101u) >> 56);
}

}  // namespace bdtally
