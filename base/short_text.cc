#include "base/short_text.h"

#include <cstddef>

#include "base/vectors.h"

namespace bdtally {

static_assert(offsetof(ShortText, size) == kTextBytes, "the size follows the bytes");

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
  // in registers and stored whole, as the text is read back.
  const int n = static_cast<int>(size);
  const Bytes16 low = Bytes16::load(bytes).below(n, 0);
  const Bytes16 high = Bytes16::load(bytes + 16)
                           .below(n, 16)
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
