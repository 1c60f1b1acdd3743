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

inline bool operator==(const ShortText& a, const ShortText& b) {
  std::uint64_t wa[4];
  std::uint64_t wb[4];
  std::memcpy(wa, &a, sizeof wa);
  std::memcpy(wb, &b, sizeof wb);
  return ((wa[0] ^ wb[0]) | (wa[1] ^ wb[1]) | (wa[2] ^ wb[2]) | (wa[3] ^ wb[3])) == 0;
}

}  // namespace bdtally
