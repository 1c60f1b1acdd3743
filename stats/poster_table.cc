#include "stats/poster_table.h"

#include <cstdlib>
#include <cstring>

namespace bdtally {
namespace {

constexpr std::uint32_t kSlotMask = kIndexSlots - 1;
constexpr int bits_for(int slots) { return slots == 1 ? 0 : 1 + bits_for(slots / 2); }
constexpr int kSlotBits = bits_for(kIndexSlots);
constexpr IndexEntry kPositionMask = (IndexEntry{1} << kIndexPositionBits) - 1;
constexpr unsigned kAskedMask = kAskedLookups - 1;
// A lookup asks for its poster's record for the ID asked this many after its
// own: its index entry was asked for at least that many lookups before, and the
// record has as long to come. Less than the messages that a scan holds read
// ahead (at least eight), so that the ID has been asked already.
constexpr unsigned kRecordAhead = 7;
static_assert(kRecordAhead < kAskedLookups, "the ring holds the ID asked ahead");

// The slot that holds the ID, or the empty slot where it would go.
[[gnu::always_inline]] inline std::uint32_t slot_of(const PosterTable& table,
                                                    const ShortText& id,
                                                    const PosterLookup& lookup) {
  std::uint32_t slot = lookup.slot;
  for (;;) {
    IndexEntry entry = table.index[slot];
    if (entry == 0) return slot;
    if ((entry & ~kPositionMask) == lookup.tag &&
        table.records[(entry & kPositionMask) - 1].ID == id) {
      return slot;
    }
    slot = (slot + 1) & kSlotMask;
  }
}

// Prefetches the memory at `at`: asks for it to be brought near, without
// waiting for it. WebAssembly has no prefetch, and clang drops the builtin
// there; a load whose
// value is kept asks for the line as well, and the processor runs on past it
// while the line comes, since nothing waits for the value.
inline void ask_for(const void* at) {
#if defined(__wasm__)
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  __asm__ volatile("" : : "r"(word));
#else
  __builtin_prefetch(at);
#endif
}

}  // namespace

PosterTable* create_poster_table(const SipKey& hash_key) {
  // calloc: an empty index is all zeros, and the zero pages of records that are
  // never used are never touched, so memory follows the posters actually seen.
  // The records' cache lines need an address that calloc does not promise.
  void* storage = std::calloc(1, sizeof(PosterTable) + alignof(PosterTable));
  if (storage == nullptr) return nullptr;
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(storage);
  at = (at + alignof(PosterTable) - 1) & ~std::uintptr_t{alignof(PosterTable) - 1};
  PosterTable* table = reinterpret_cast<PosterTable*>(at);
  table->storage = storage;
  table->hash_key = hash_key;
  table->index_key = id_hash_key(hash_key);
  return table;
}

void release_poster_table(PosterTable* table) {
  if (table != nullptr) std::free(table->storage);
}

void clear_poster_table(PosterTable& table) {
  std::memset(table.index, 0, sizeof table.index);
  table.poster_count = 0;
  table.index_key = id_hash_key(table.hash_key);
  // IDs asked under the old key would be looked up in the wrong slots.
  table.asked_next = table.asked_end;
}

PosterLookup start_lookup(const PosterTable& table, const ShortText& id) {
  // The slot from the top bits of the hash and the entry's tag from those
  // below them.
  const std::uint64_t hash = id_hash(table.index_key, id);
  const std::uint64_t tag_bits = hash << kSlotBits >> (64 - (32 - kIndexPositionBits));
  PosterLookup lookup = {static_cast<std::uint32_t>(hash >> (64 - kSlotBits)),
                         static_cast<IndexEntry>(tag_bits << kIndexPositionBits)};
  ask_for(&table.index[lookup.slot]);
  return lookup;
}

namespace {

// Asks for the record that the index names for the lookup's ID, and moves the
// lookup on to the slot where that search ended, so that the lookup itself
// starts there. Slots are only ever filled, never emptied, until the table is
// cleared (which lets every lookup asked go): the ID's own entry, when the
// lookup is made, still stands at or after that slot in its search, and an
// entry added meanwhile for the ID stands there or after it as well.
void fetch_record(const PosterTable& table, PosterLookup& lookup) {
  // The record of the first entry that carries the ID's tag, which is the
  // poster's all but always: with the index well filled, the poster's record
  // stands in the first slot of its search only two times in three.
  for (std::uint32_t slot = lookup.slot;; slot = (slot + 1) & kSlotMask) {
    const IndexEntry entry = table.index[slot];
    if (entry == 0) {
      lookup.slot = slot;
      return;
    }
    if ((entry & ~kPositionMask) == lookup.tag) {
      ask_for(&table.records[(entry & kPositionMask) - 1]);
      lookup.slot = slot;
      return;
    }
  }
}

}  // namespace

void ask_ahead(PosterTable& table, const ShortText& id) {
  table.asked[table.asked_end & kAskedMask] = start_lookup(table, id);
  ++table.asked_end;
}

void pass_asked(PosterTable& table) {
  if (static_cast<int>(table.asked_end - table.asked_next) > 0) ++table.asked_next;
}

namespace {

// The lookup asked for longest ago and not yet taken, and the record asked
// for of the ID asked kRecordAhead after it. Neither is checked: where more
// were asked than the ring holds, or fewer than kRecordAhead are left, or none
// at all, the slot holds another ID's lookup, which can cost only time (see
// find_or_add_poster). In the tool's scan every lookup was asked before.
PosterLookup take_asked(PosterTable& table) {
  const unsigned next = table.asked_next;
  fetch_record(table, table.asked[(next + kRecordAhead) & kAskedMask]);
  table.asked_next = next + 1;
  return table.asked[next & kAskedMask];
}

// One more message of the poster at `position`; gives its poster_number.
int count_post(PosterTable& table, int position, bool is_reply, const DateStamp& stamp,
               DayNumber day_number) {
  PosterRecord& record = table.records[position];
  record.post_count += 1;
  // Logs are not always in date order; the same day keeps the date seen first.
  if (record.first_post_day > day_number) {
    record.first_post_day = day_number;
    record.first_post_date = stamp;
  }
  // Added, not branched on: replies and new posts come in no foreseeable order.
  record.reply_count += static_cast<std::int64_t>(is_reply);
  return position + 1;
}

// find_or_add_poster for an ID that the lookup taken did not find: its own
// lookup, made afresh from the ID, finds it or the empty slot where it goes.
[[gnu::noinline]] int find_or_add_afresh(PosterTable& table, const ShortText& id,
                                         const ShortText& hn, bool is_reply,
                                         const DateStamp& stamp, DayNumber day_number) {
  // A lookup taken where none was asked leaves more taken than asked; the
  // next ask is then the next taken, in step again.
  if (static_cast<int>(table.asked_end - table.asked_next) < 0) {
    table.asked_next = table.asked_end;
  }
  const PosterLookup lookup = start_lookup(table, id);
  const std::uint32_t slot = slot_of(table, id, lookup);
  const IndexEntry entry = table.index[slot];
  if (entry != 0) {
    return count_post(table, static_cast<int>(entry & kPositionMask) - 1, is_reply, stamp,
                      day_number);
  }
  if (table.poster_count == kPosterCapacity) return 0;

  int position = table.poster_count++;
  PosterRecord& record = table.records[position];
  record.ID = id;
  record.HN = hn;
  record.post_count = 1;
  record.reply_count = is_reply ? 1 : 0;
  record.first_post_day = day_number;
  record.first_post_date = stamp;
  table.index[slot] = lookup.tag | static_cast<IndexEntry>(position + 1);
  return position + 1;
}

}  // namespace

int find_or_add_poster(PosterTable& table, const ShortText& id, const ShortText& hn,
                       bool is_reply, const DateStamp& stamp, DayNumber day_number) {
  // The lookup asked ahead is taken on trust, since a wrong one cannot find a
  // wrong poster: a record is found only by its exact ID. Where it finds none,
  // the lookup is made again from the ID before a new poster goes in, in case
  // the asks were out of step with the lookups or there were none.
  const PosterLookup lookup = take_asked(table);
  // Identity is the exact bytes: letter case counts and a prefix is another ID.
  const std::uint32_t slot = slot_of(table, id, lookup);
  const IndexEntry entry = table.index[slot];
  if (entry == 0) return find_or_add_afresh(table, id, hn, is_reply, stamp, day_number);
  return count_post(table, static_cast<int>(entry & kPositionMask) - 1, is_reply, stamp,
                    day_number);
}

}  // namespace bdtally
