#include "base/short_text.h"

#include <cstddef>

#include "base/vectors.h"

namespace bdtally {

static_assert(offsetof(ShortText, size) == kTextBytes, "the size follows the bytes");

#if defined(BDTALLY_BYTES16)
namespace {

// 32 bytes of 0xFF and 32 zeros: the 32 bytes from byte 32 - n on keep the
// first n bytes of a text.
constexpr struct KeepFirst {
  unsigned char bytes[2 * sizeof(ShortText)];
  constexpr KeepFirst() : bytes() {
    for (std::size_t i = 0; i < sizeof(ShortText); ++i) bytes[i] = 0xFF;
  }
} kKeepFirst;

}  // namespace
#endif

ShortText short_text(std::string_view text) {
  if (text.size() > kTextBytes) text = text.substr(0, kTextBytes);
  ShortText to;
  if (!text.empty()) std::memcpy(to.bytes, text.data(), text.size());
  to.size = static_cast<std::uint8_t>(text.size());
  return to;
}

ShortText short_text(const char* bytes, std::size_t size) {
#if defined(BDTALLY_BYTES16)
  // The 32 bytes at once, those past the end masked off, the size in byte 30:
  // in registers and stored whole, as the text is read back. The mask of the
  // first `size` bytes is read from kKeepFirst, from its byte 32 - size on.
  const unsigned char* keep = kKeepFirst.bytes + sizeof(ShortText) - size;
  const Bytes16 low = Bytes16::load(bytes) & Bytes16::load(keep);
  const Bytes16 high = (Bytes16::load(bytes + 16) & Bytes16::load(keep + 16))
                           .with_lane16<7>(static_cast<std::uint16_t>(size));
  ShortText text;
  low.store(&text);
  high.store(reinterpret_cast<char*>(&text) + 16);
  return text;
#else
  return short_text(std::string_view(bytes, size));
#endif
}

}  // namespace bdtally
