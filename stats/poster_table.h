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

/// Where the search of the index for an ID starts, and the bits of the hash
/// that an entry of the ID carries: what the ID's hash tells a lookup.
struct PosterLookup {
  std::uint32_t slot;
  IndexEntry tag;
};

/// Lookups begun ahead and not yet taken: at most 32, the oldest let go first.
inline constexpr unsigned kAskedLookups = 32;
static_assert((kAskedLookups & (kAskedLookups - 1)) == 0, "the ring steps by a mask");

struct PosterTable {
  // Made only by create_poster_table; a copy would share its storage.
  PosterTable(const PosterTable&) = delete;
  PosterTable& operator=(const PosterTable&) = delete;

  int poster_count;  // records in use; poster_number = position + 1
  // The index's key, chosen for the run; it takes effect when the table is
  // created or cleared, which draw index_key from it.
  SipKey hash_key;
  IdHashKey index_key;
  // The lookups asked ahead, in the order asked: asked_next counts those taken
  // or passed, asked_end all, each in the ring at its count's place.
  unsigned asked_next;
  unsigned asked_end;
  PosterLookup asked[kAskedLookups];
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

/// The lookup that the ID's hash gives, its index entry asked for (prefetched).
PosterLookup start_lookup(const PosterTable& table, const ShortText& id);

/// Tells the table of an ID that find_or_add_poster will be asked for soon, so
/// that the memory its lookup needs is on its way by then: the index entry now,
/// the record a few lookups later. Each find_or_add_poster takes the oldest ask
/// not yet taken, so the IDs are best looked up in the order asked, and an ID
/// asked for and then not looked up is passed by pass_asked. Asks out of step
/// with the lookups, and lookups without asks, cost time, never a wrong poster.
void ask_ahead(PosterTable& table, const ShortText& id);
/// The oldest ask not yet taken will not be looked up: let it go.
void pass_asked(PosterTable& table);

/// Counts a message for the poster `id`, adding the poster if new. Gives the
/// poster_number (1..10,000), or 0 when the `ID` is new and the table full:
/// then nothing changes. `hn` is kept for a new poster.
int find_or_add_poster(PosterTable& table, const ShortText& id, const ShortText& hn,
                       bool is_reply, const DateStamp& stamp, DayNumber day_number);

}  // namespace bdtally
