// The posters of the board, one record per `ID` in order of first appearance,
// for at most 10,000 posters, with a fixed hash index to find an `ID` fast.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "scan/calendar.h"
#include "scan/header_reader.h"

namespace bdtally {

inline constexpr int kPosterCapacity = 10000;
/// Slots of the open-addressing index: a power of two, so that a full table
/// fills at most 61 % of them and a probe sequence stays short.
inline constexpr int kIndexSlots = 16384;

// What every message of the poster reads and changes comes first, in one
// cache line.
struct PosterRecord {
  ShortText ID;
  std::int64_t post_count;
  std::int64_t reply_count;
  DayNumber first_post_day;   // the poster's earliest-dated message ...
  DateStamp first_post_date;  // ... and its date, always from that one message
  ShortText HN;               // as the poster's first message carried it
};

struct PosterTable {
  int poster_count;  // records in use; poster_number = position + 1
  // 0 = empty slot, otherwise poster index + 1.
  std::uint16_t index[kIndexSlots];
  PosterRecord records[kPosterCapacity];
};

/// The whole table in one request, empty; null when the storage is not there.
/// Pages of records not yet in use are never touched.
PosterTable* create_poster_table();
void release_poster_table(PosterTable* table);

struct PosterTableDeleter {
  void operator()(PosterTable* table) const { release_poster_table(table); }
};
/// A table that is released when it goes out of scope.
using OwnedPosterTable = std::unique_ptr<PosterTable, PosterTableDeleter>;

/// Empties the table for another run.
void clear_poster_table(PosterTable& table);

/// Counts a message for the poster with this `ID`, adding the poster if new.
/// Gives the poster_number (1..10,000), or 0 when the `ID` is new and the table
/// full: then nothing changes.
int find_or_add_poster(PosterTable& table, std::string_view id, std::string_view hn,
                       bool is_reply, const DateStamp& stamp, DayNumber day_number);

}  // namespace bdtally
