#include "stats/poster_table.h"

#include <cstdlib>
#include <cstring>

namespace bdtally {
namespace {

// Mixes the ID eight bytes at a time, and its length, into the top bits.
std::uint32_t hash_of(std::string_view id) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;  // 2^64 / golden ratio
  std::uint64_t hash = id.size();
  std::size_t at = 0;
  for (; at + 8 <= id.size(); at += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, id.data() + at, 8);
    hash = (hash ^ chunk) * kMultiplier;
  }
  if (at < id.size()) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, id.data() + at, id.size() - at);
    hash = (hash ^ chunk) * kMultiplier;
  }
  return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

PosterTable* create_poster_table() {
  // calloc: an empty index is all zeros, and the zero pages of records that are
  // never used are never touched, so memory follows the posters actually seen.
  return static_cast<PosterTable*>(std::calloc(1, sizeof(PosterTable)));
}

void release_poster_table(PosterTable* table) { std::free(table); }

void clear_poster_table(PosterTable& table) {
  std::memset(table.index, 0, sizeof table.index);
  table.poster_count = 0;
}

int find_or_add_poster(PosterTable& table, std::string_view id, std::string_view hn,
                       bool is_reply, const DateStamp& stamp, DayNumber day_number) {
  constexpr std::uint32_t kMask = kIndexSlots - 1;
  ShortText key;
  assign(key, id);
  std::uint32_t slot = hash_of(id) & kMask;
  // Identity is the exact bytes: letter case counts and a prefix is another ID.
  while (table.index[slot] != 0) {
    int position = table.index[slot] - 1;
    PosterRecord& record = table.records[position];
    if (record.ID == key) {
      record.post_count += 1;
      if (is_reply) record.reply_count += 1;
      // Logs are not always in date order; the same day keeps the date seen first.
      if (record.first_post_day > day_number) {
        record.first_post_day = day_number;
        record.first_post_date = stamp;
      }
      return position + 1;
    }
    slot = (slot + 1) & kMask;
  }
  if (table.poster_count == kPosterCapacity) return 0;

  int position = table.poster_count++;
  PosterRecord& record = table.records[position];
  record.ID = key;
  assign(record.HN, hn);
  record.post_count = 1;
  record.reply_count = is_reply ? 1 : 0;
  record.first_post_day = day_number;
  record.first_post_date = stamp;
  table.index[slot] = static_cast<std::uint16_t>(position + 1);
  return position + 1;
}

}  // namespace bdtally
