// The poster index's hash of an ID under a key drawn for the run: a universal
// hash (Dietzfelbinger's vector multiply-shift) of the ID's 32 bytes to 64 bits,
// then a fixed mixing of those bits. Without the key no one can choose IDs
// that meet in the index more often than chance has them meet.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/short_text.h"
#include "stats/sip_hash.h"

namespace bdtally {

/// The 32 bytes of a ShortText in 32-bit pieces: its text, its size and the
/// zeros after both, which together say exactly which ID it is.
inline constexpr int kIdHashPieces = sizeof(ShortText) / 4;

/// One function of the universal family: a random 64-bit multiplier for each
/// piece and a random 64-bit offset.
struct IdHashKey {
  std::uint64_t multiplier[kIdHashPieces];
  std::uint64_t offset;
};

/// The multipliers and the offset drawn from `seed`, the run's 128 random bits,
/// as SipHash-2-4 of their numbers under it: a function of the family that only
/// the seed tells.
inline IdHashKey id_hash_key(const SipKey& seed) {
  IdHashKey key;
  for (int i = 0; i <= kIdHashPieces; ++i) {
    const char number = static_cast<char>(i);
    const std::uint64_t word = sip_hash<2, 4>(seed, std::string_view(&number, 1));
    (i < kIdHashPieces ? key.multiplier[i] : key.offset) = word;
  }
  return key;
}

/// (offset + the sum of multiplier[i] * piece[i]) mod 2^64. For two different
/// IDs the difference of their sums is a sum of multipliers times differences
/// of pieces below 2^32 in size, one of them at least not zero, and so is spread
/// evenly over the multiples of a power of two no higher than 2^31: the two sums
/// are the same with chance at most 2^-33, whatever the IDs.
inline std::uint64_t universal_id_hash(const IdHashKey& key, const ShortText& id) {
  std::uint32_t pieces[kIdHashPieces];
  std::memcpy(pieces, &id, sizeof pieces);
  // The last piece holds the size; the pieces between the text's and it are
  // zeros, which add nothing, and most IDs fill two pieces at most.
  constexpr int kLast = kIdHashPieces - 1;
  const std::uint64_t ends =
      key.offset + key.multiplier[kLast] * pieces[kLast] + key.multiplier[0] * pieces[0];
  if (id.size <= 8) return ends + key.multiplier[1] * pieces[1];
  // Two sums, which the processor adds up side by side.
  std::uint64_t even = ends;
  std::uint64_t odd = 0;
  for (int i = 1; i < kLast; i += 2) {
    odd += key.multiplier[i] * pieces[i];
    even += key.multiplier[i + 1] * pieces[i + 1];
  }
  return even + odd;
}

/// The universal sum with its bits mixed by MurmurHash3's finalizer, a fixed
/// one-to-one function of 64 bits, so that two IDs still meet in all 64 bits
/// with chance at most 2^-33. The sum alone is a linear function of the pieces:
/// for IDs that differ in a digit or two, as a board's IDs do, its top bits
/// fall on a lattice, evenly under most keys and in long runs under some, which
/// linear probing in the index turns into long searches. Every bit of the mixed
/// value depends on every bit of the sum.
inline std::uint64_t id_hash(const IdHashKey& key, const ShortText& id) {
  std::uint64_t hash = universal_id_hash(key, id);
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53u;
  hash ^= hash >> 33;
  return hash;
}

}  // namespace bdtally
