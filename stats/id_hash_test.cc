#include "stats/id_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bdtally {
namespace {

// Keys drawn from fixed seeds, so that every failure can be made again.
std::vector<IdHashKey> some_keys(int count) {
  std::vector<IdHashKey> keys;
  for (int i = 0; i < count; ++i) {
    keys.push_back(id_hash_key({0x9E3779B97F4A7C15u * static_cast<std::uint64_t>(i + 1),
                                static_cast<std::uint64_t>(i)}));
  }
  return keys;
}

// IDs as boards hand them out, which differ in a digit or two or only in their
// last bytes, and short words.
std::vector<std::vector<std::string>> id_sets() {
  std::vector<std::string> numbered, shared_six, words, lengths;
  for (int i = 0; i < 10000; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "ZEL%05d", i + 1);
    numbered.push_back(id);
    shared_six.push_back(std::string("ZELNET") + static_cast<char>(0x21 + i / 100) +
                         static_cast<char>(0x21 + i % 100));
    std::string word;
    for (int n = i; word.empty() || n > 0; n /= 26)
      word += static_cast<char>('a' + n % 26);
    words.push_back(word);
  }
  // The same bytes in every length, and zero bytes that only the size tells
  // apart from the padding.
  for (std::size_t size = 0; size <= kTextBytes; ++size) {
    lengths.push_back(std::string(size, 'x'));
    if (size > 0) lengths.push_back(std::string(size, '\0'));
  }
  return {numbered, shared_six, words, lengths};
}

// How many pairs of `hashes` agree in their top `bits` bits.
std::int64_t pairs_alike(std::vector<std::uint64_t> hashes, int bits) {
  for (std::uint64_t& hash : hashes) hash >>= 64 - bits;
  std::sort(hashes.begin(), hashes.end());
  std::int64_t pairs = 0;
  for (std::size_t i = 0, j = 0; i < hashes.size(); i = j) {
    while (j < hashes.size() && hashes[j] == hashes[i]) ++j;
    pairs += static_cast<std::int64_t>((j - i) * (j - i - 1) / 2);
  }
  return pairs;
}

// The index takes its slot from the top 14 bits of the hash and a tag from the
// 16 below them. For IDs of one shape, under every key, as many pairs share a
// slot as chance gives among hashes drawn at random (their count varies by
// about its square root), and a slot and a tag hardly ever. The universal sum
// alone fails this: its top bits lie on a lattice for such IDs, far more
// evenly than chance under most keys and in clumps under some.
TEST(IdHashTest, IdsOfOneShapeMeetAsOftenAsChanceHasThem) {
  for (const std::vector<std::string>& ids : id_sets()) {
    const double pairs = ids.size() * (ids.size() - 1) / 2.0;
    const double in_slot = pairs / 16384;
    for (const IdHashKey& key : some_keys(24)) {
      std::vector<std::uint64_t> hashes;
      for (const std::string& id : ids) hashes.push_back(id_hash(key, short_text(id)));
      const double spread = 6 * std::sqrt(in_slot) + 1;
      EXPECT_NEAR(in_slot, pairs_alike(hashes, 14), spread) << ids[1];
      EXPECT_LE(pairs_alike(hashes, 30), 3) << ids[1];
      EXPECT_EQ(0, pairs_alike(hashes, 64)) << ids[1];
    }
  }
}

// Every byte of the text and its size count: an ID and all those that differ
// from it in one byte, of any value at any place, or in its size only, give
// different hashes, and meet in the top 30 bits no more often than chance.
TEST(IdHashTest, EveryByteAndTheSizeCount) {
  const std::string base = "ZEL00042 and twenty more bytes";
  ASSERT_EQ(kTextBytes, base.size());
  for (const IdHashKey& key : some_keys(4)) {
    std::vector<std::uint64_t> hashes;
    for (std::size_t at = 0; at < kTextBytes; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string id = base;
        id[at] = static_cast<char>(byte);
        if (byte != static_cast<unsigned char>(base[at]) || at == 0) {
          hashes.push_back(id_hash(key, short_text(id)));
        }
      }
    }
    for (std::size_t size = 0; size < kTextBytes; ++size) {
      hashes.push_back(id_hash(key, short_text(base.substr(0, size))));
    }
    EXPECT_EQ(0, pairs_alike(hashes, 64));
    EXPECT_LE(pairs_alike(hashes, 30), 2);
  }
}

// The sum for IDs of every size, its short way for short IDs among them, is
// the sum the family defines: the offset and every piece times its multiplier.
TEST(IdHashTest, TheSumIsEveryPieceTimesItsMultiplier) {
  std::uint32_t state = 7;
  for (const IdHashKey& key : some_keys(4)) {
    for (std::size_t size = 0; size <= kTextBytes; ++size) {
      std::string text;
      for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        text += static_cast<char>(state >> 24);
      }
      const ShortText id = short_text(text);
      std::uint32_t pieces[kIdHashPieces];
      std::memcpy(pieces, &id, sizeof pieces);
      std::uint64_t sum = key.offset;
      for (int i = 0; i < kIdHashPieces; ++i) sum += key.multiplier[i] * pieces[i];
      EXPECT_EQ(sum, universal_id_hash(key, id)) << "size " << size;
    }
  }
}

// Two seeds make two different functions; the same seed the same one.
TEST(IdHashTest, TheSeedChoosesTheFunction) {
  const ShortText id = short_text("ZEL00001");
  EXPECT_EQ(id_hash(id_hash_key({1, 2}), id), id_hash(id_hash_key({1, 2}), id));
  EXPECT_NE(id_hash(id_hash_key({1, 2}), id), id_hash(id_hash_key({1, 3}), id));
  EXPECT_NE(id_hash(id_hash_key({1, 2}), id), id_hash(id_hash_key({2, 2}), id));
}

}  // namespace
}  // namespace bdtally
