// The texts a header block hands on, the poster's `ID` and `HN`: at most 30 bytes
// of the log, kept with their length, so that a zero byte in them is a byte like
// any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace bdtally {

/// Longest `ID` or `HN`, in bytes.
inline constexpr std::size_t kTextBytes = 30;

/// At most 30 bytes, zero after its end, so that two texts are equal exactly when
/// their 32 bytes are: they are compared and hashed as four words.
struct ShortText {
  char bytes[kTextBytes] = {};
  std::uint8_t size = 0;
  char padding = 0;

  std::string_view view() const { return std::string_view(bytes, size); }
};
static_assert(sizeof(ShortText) == 32, "ShortText is compared as four words");

/// The first kTextBytes of `text` at most.
ShortText short_text(std::string_view text);

/// The same for a text of a line of the log, copied in whole words.
/// REQUIRES: size <= kTextBytes, and the 32 bytes from `bytes` may be read, as
/// those of every line the log reader hands out may.
ShortText short_text(const char* bytes, std::size_t size);

/// The `i`-th of a text's four words.
inline std::uint64_t word_of(const ShortText& text, int i) {
  std::uint64_t word;
  std::memcpy(&word, reinterpret_cast<const char*>(&text) + 8 * i, sizeof word);
  return word;
}

inline bool operator==(const ShortText& a, const ShortText& b) {
  // A word at a time, each read where it stands: copies of the whole texts
  // would go through the stack first.
  return ((word_of(a, 0) ^ word_of(b, 0)) | (word_of(a, 1) ^ word_of(b, 1)) |
          (word_of(a, 2) ^ word_of(b, 2)) | (word_of(a, 3) ^ word_of(b, 3))) == 0;
}

}  // namespace bdtally
