#include "scan/short_text.h"

#include <cstddef>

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
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (readable_end - bytes >= static_cast<std::ptrdiff_t>(sizeof(ShortText))) {
    // Whole words, and the bytes past the end masked off: byte i of a word is
    // its bits 8i to 8i + 7.
    std::uint64_t words[4];
    std::memcpy(words, bytes, sizeof words);
    for (std::size_t i = 0; i < 4; ++i) {
      std::size_t kept = size > 8 * i ? size - 8 * i : 0;
      if (kept < 8) words[i] &= (std::uint64_t{1} << (8 * kept)) - 1;
    }
    // The size in byte 30, after the text's 30 bytes; byte 31 stays 0.
    words[3] |= std::uint64_t{size} << (8 * (kTextBytes - 24));
    ShortText text;
    std::memcpy(&text, words, sizeof text);
    return text;
  }
#else
  (void)readable_end;
#endif
  return short_text(std::string_view(bytes, size));
}

}  // namespace bdtally
