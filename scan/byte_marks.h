// The marking pass: one bit for each byte of a block that is an LF, a CR, or the
// start of a line that may open a header block, 64 bytes to a word. The log
// reader finds line ends, line starts and long lines in these words instead of
// in the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bdtally {

inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';
inline constexpr char kEndOfText = '\x1A';

/// The marks of 64 bytes; bit i stands for byte i.
struct WordMarks {
  std::uint64_t lf;
  std::uint64_t cr;
  /// Starts of lines (the first byte, and every byte after an LF) that hold the
  /// opener, or a CR that no LF follows, which is dropped and may hide the opener
  /// behind it. A CR in the last byte of a word counts as such a CR.
  std::uint64_t may_open;
};

/// Marks bytes[0, size) in words[0, size / 64], up to the first 0x1A, which
/// ends a log read as text: neither it nor anything after it is marked. Gives
/// the number of bytes before it, or `size` when there is none. The bits of
/// bytes past that end are 0 in its word; later words are not written.
/// REQUIRES: words has room for size / 64 + 1 words.
std::size_t mark_bytes(const char* bytes, std::size_t size, char opener,
                       WordMarks* words);

/// Which way mark_bytes works on this build and processor: "avx2", "sse2" or
/// "plain".
const char* marking_variant();

}  // namespace bdtally
