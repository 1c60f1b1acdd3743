// The posters of the board, one record per `ID` in order of first appearance,
// for at most 10,000 posters, with a fixed hash index to find an `ID` fast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/short_text.h"
#include "scan/calendar.h"
#include "stats/id_hash.h"
#include "stats/sip_hash.h"

namespace bdtally {

inline constexpr int kPosterCapacity = 10000;
/// Slots of the open-addressing index: a power of two, so that a full table
/// fills at most 61 % of them and a lookup looks at fewer than two on average.
inline constexpr int kIndexSlots = 16384;
static_assert((kIndexSlots & (kIndexSlots - 1)) == 0, "slots are found by a mask");
static_assert(kPosterCapacity < kIndexSlots, "the index always has an empty slot");

/// One poster. What every message of the poster reads and changes fills the first
/// 64 bytes, one cache line of its own.
struct alignas(64) PosterRecord {
  ShortText ID;
  std::int64_t post_count;
  std::int64_t reply_count;
  DayNumber first_post_day;   // the poster's earliest-dated message ...
  DateStamp first_post_date;  // ... and its date, always from that one message
  alignas(64) ShortText HN;   // as the poster's first message carried it
};
static_assert(offsetof(PosterRecord, HN) == 64, "the fields of a lookup share a line");

/// An index entry: 0 for an empty slot, otherwise the poster index + 1 in the low
/// 16 bits and the 16 bits of the ID's hash below those of its slot above them,
/// so that a lookup reads a record only when those bits agree.
using IndexEntry = std::uint32_t;
inline constexpr int kIndexPositionBits = 16;
static_assert(kPosterCapacity < (1 << kIndexPositionBits), "a position fits its bits");

struct PosterTable {
  // Made only by create_poster_table; a copy would share its storage.
  PosterTable(const PosterTable&) = delete;
  PosterTable& operator=(const PosterTable&) = delete;

  int poster_count;  // records in use; poster_number = position + 1
  // The index's key, chosen for the run; it takes effect when the table is
  // created or cleared, which draw index_key from it.
  SipKey hash_key;
  IdHashKey index_key;
  IndexEntry index[kIndexSlots];
  PosterRecord records[kPosterCapacity];
  void* storage;  // what create_poster_table obtained, for the release
};

/// The whole table in one request, empty, its index keyed by `hash_key`; null
/// when the storage is not there. Pages of records not yet in use are never
/// touched.
PosterTable* create_poster_table(const SipKey& hash_key);
void release_poster_table(PosterTable* table);

struct PosterTableDeleter {
  void operator()(PosterTable* table) const { release_poster_table(table); }
};
/// A table that is released when it goes out of scope.
using OwnedPosterTable = std::unique_ptr<PosterTable, PosterTableDeleter>;

/// Empties the table for another run, its index keyed by its hash_key.
void clear_poster_table(PosterTable& table);

/// A lookup in steps, so that memory is asked for (prefetched) well before it
/// is needed: start_lookup hashes the ID and asks for its index entry,
/// fetch_record a little later for the record that the index names for it, and
/// find_or_add_poster, later still, finds both at hand instead of waiting for
/// them.
/// The lookup holds no copy of the ID, which stays in the caller's header: eight
/// bytes that travel in one register.
struct PosterLookup {
  std::uint32_t slot;  // where the search of the index starts
  IndexEntry tag;      // the bits of the hash that an entry of this ID carries
};
PosterLookup start_lookup(const PosterTable& table, const ShortText& id);
void fetch_record(const PosterTable& table, const PosterLookup& lookup);

/// Counts a message for the poster `id`, looked up by `lookup`, adding the
/// poster if new. Gives the poster_number (1..10,000), or 0 when the `ID` is new
/// and the table full: then nothing changes. `hn` is kept for a new poster.
int find_or_add_poster(PosterTable& table, const ShortText& id,
                       const PosterLookup& lookup, const ShortText& hn, bool is_reply,
                       const DateStamp& stamp, DayNumber day_number);

}  // namespace bdtally
