#include "stats/rank_order.h"

#include <cstdint>
#include <cstring>

namespace bdtally {
namespace {

constexpr int kDigitBits = 8;
constexpr int kDigits = 1 << kDigitBits;

// The digit of a poster's count that one pass sorts by, turned around so that
// the larger count has the smaller digit: the passes sort in rising digits.
inline unsigned turned_digit(std::int64_t post_count, int shift) {
  const auto digit =
      static_cast<unsigned>(static_cast<std::uint64_t>(post_count) >> shift);
  return (kDigits - 1) - (digit & (kDigits - 1));
}

}  // namespace

void build_rank_order(const PosterTable& table, RankOrder& order) {
  // A radix sort, a byte of the counts a pass from the lowest up: each pass is
  // stable, so that equal counts keep the order before it, and the first pass
  // starts from the order of first appearance. Only the bytes in which some
  // count has a bit take a pass: above them every count's byte is zero alike.
  const int poster_count = table.poster_count;
  std::uint64_t bits_in_use = 0;
  for (int i = 0; i < poster_count; ++i) {
    order.post_counts[i] = table.records[i].post_count;
    bits_in_use |= static_cast<std::uint64_t>(order.post_counts[i]);
    order.entries[i] = static_cast<std::int16_t>(i);
  }
  std::int16_t* from = order.entries;
  std::int16_t* to = order.spare;
  for (int shift = 0; shift < 64 && (bits_in_use >> shift) != 0; shift += kDigitBits) {
    // Where each digit's posters begin in the pass's order.
    int starts[kDigits + 1] = {};
    for (int i = 0; i < poster_count; ++i) {
      ++starts[1 + turned_digit(order.post_counts[i], shift)];
    }
    for (int digit = 1; digit <= kDigits; ++digit) starts[digit] += starts[digit - 1];
    for (int i = 0; i < poster_count; ++i) {
      const std::int16_t entry = from[i];
      to[starts[turned_digit(order.post_counts[entry], shift)]++] = entry;
    }
    std::int16_t* const sorted = to;
    to = from;
    from = sorted;
  }
  if (from != order.entries) {
    std::memcpy(order.entries, from, poster_count * sizeof order.entries[0]);
  }
}

}  // namespace bdtally
