// The order of the ranking: most messages first, equal counts in order of first
// appearance.
#pragma once

#include <cstdint>

#include "stats/poster_table.h"

namespace bdtally {

static_assert(kPosterCapacity <= INT16_MAX, "a poster index fits an entry");

struct RankOrder {
  std::int16_t entries[kPosterCapacity];  // poster indices, the first ranked first
  // The posters' post_count by poster index, copied once while the order is
  // built: the sort's passes read them in no order, and in the records they
  // lie a record apart, each in a cache line of its own.
  std::int64_t post_counts[kPosterCapacity];
  std::int16_t spare[kPosterCapacity];  // the order between two passes of the sort
};

/// Fills the first poster_count entries; changes nothing in the table.
void build_rank_order(const PosterTable& table, RankOrder& order);

}  // namespace bdtally
