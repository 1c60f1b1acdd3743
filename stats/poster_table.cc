#include "stats/poster_table.h"

#include <cstdlib>
#include <cstring>

namespace bdtally {
namespace {

// FNV-1a over the ID's bytes; the length takes part through the bytes walked.
std::uint32_t hash_of(std::string_view id) {
  std::uint32_t hash = 2166136261u;
  for (char c : id) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

bool same_id(const ShortText& stored, std::string_view id) {
  return stored.size == id.size() &&
         (id.empty() || std::memcmp(stored.bytes, id.data(), id.size()) == 0);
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
  std::uint32_t slot = hash_of(id) & kMask;
  // Identity is the exact bytes: letter case counts and a prefix is another ID.
  while (table.index[slot] != 0) {
    int position = table.index[slot] - 1;
    PosterRecord& record = table.records[position];
    if (same_id(record.ID, id)) {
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
  assign(record.ID, id);
  assign(record.HN, hn);
  record.post_count = 1;
  record.reply_count = is_reply ? 1 : 0;
  record.first_post_day = day_number;
  record.first_post_date = stamp;
  table.index[slot] = static_cast<std::uint16_t>(position + 1);
  return position + 1;
}

}  // namespace bdtally
