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
/// The byte that ends the data of a log read as text: neither it nor anything
/// after it is read.
inline constexpr char kEndOfText = '\x1A';

/// The bytes that one word of marks stands for.
inline constexpr std::size_t kWordBytes = 64;

/// The marks of 64 bytes; bit i stands for byte i.
struct WordMarks {
  std::uint64_t lf;
  /// LF and CR bytes, the ends of runs of text, as the reader looks for them;
  /// the CR bytes are those without an LF mark (cr_of).
  std::uint64_t ends;
  /// Starts of lines (the first byte, and every byte after an LF) that need a
  /// closer look: those that hold the opener, or a CR that no LF follows, which
  /// is dropped and may hide the opener behind it (a CR in the last byte of a
  /// word counts as such a CR), and those of long lines, `long_line` bytes or
  /// more before their LF, which may come in several pieces.
  std::uint64_t look_at;
};

/// The CR marks of a word.
inline std::uint64_t cr_of(const WordMarks& marks) { return marks.ends & ~marks.lf; }

/// The shortest length that mark_bytes takes for a long line: 63 + 64 + 64 + 0,
/// so that every long line runs through two whole words without LF.
inline constexpr std::size_t kShortestLongLine = 191;

/// What the marking tells of the bytes it marked.
struct MarkedBytes {
  std::size_t last_line;  // where the last line starts (`size` after a final LF)
  bool has_end_of_text;   // a 0x1A stands among them
};

/// Marks bytes[0, size) in words[0, size / kWordBytes] and tells where the last
/// line starts and whether a 0x1A stands among them, which the marking looks
/// for as it goes. The bits of bytes past `size` are 0 in its word; later words
/// are not written. The last line, which no LF ends, is no long line here,
/// however long.
/// REQUIRES: words has room for size / kWordBytes + 1 words, and
/// long_line >= kShortestLongLine.
MarkedBytes mark_bytes(const char* bytes, std::size_t size, char opener,
                       std::size_t long_line, WordMarks* words);

/// Where a piece ends that must be counted out: one that holds CR bytes, runs
/// to its room or to the end of the window.
struct CountedPiece {
  std::size_t end;      // where the next piece starts
  std::size_t counted;  // its bytes up to `end`, the LF counted, CR bytes not
  bool ends_piece;      // false: the window ended first, and the piece runs on
};

/// The piece that starts at byte `from` of a window of `size` bytes marked in
/// `words` (and its end, mark_end's way, as a line end without LF): it ends
/// after its LF, or after its `room`-th byte other than CR, whichever comes
/// first, counted in the marks the way mark_bytes works.
CountedPiece count_piece(const WordMarks* words, std::size_t size, std::size_t from,
                         std::size_t room);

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

/// For every byte, the places of its set bits, the lowest first.
inline constexpr struct SetBitsOfBytes {
  unsigned char at[256][8];
  constexpr SetBitsOfBytes() : at() {
    for (int byte = 0; byte < 256; ++byte) {
      int count = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if ((byte >> bit) & 1) at[byte][count++] = static_cast<unsigned char>(bit);
      }
    }
  }
} kSetBitsOfBytes;

/// The position of set bit number k of a word, counted from 0 at the lowest.
/// REQUIRES: k < count_bits(bits).
inline int select_bit(std::uint64_t bits, int k) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;  // a one in every byte
  constexpr std::uint64_t kTops = 0x80 * kOnes;
  // The set bits of each byte, as count_bits counts them, and of each byte
  // and those below it, at most 64 each.
  std::uint64_t counts = bits - ((bits >> 1) & 0x5555555555555555u);
  counts = (counts & 0x3333333333333333u) + ((counts >> 2) & 0x3333333333333333u);
  counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  const std::uint64_t up_to = counts * kOnes;
  // The lowest byte whose count up to it passes k: the top bit of each byte of
  // (up_to | tops) - (k + 1) says so, no byte borrowing from the next.
  const std::uint64_t passed =
      ((up_to | kTops) - (static_cast<std::uint64_t>(k) + 1) * kOnes) & kTops;
  const int byte = lowest_bit(passed) / 8;
  const int below = static_cast<int>((up_to << 8) >> (8 * byte) & 0xFF);
  // Then the set bit in that byte, from a table.
  return 8 * byte + kSetBitsOfBytes.at[bits >> (8 * byte) & 0xFF][k - below];
}

}  // namespace bdtally
