#include "stats/rank_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bdtally {
namespace {

std::vector<int> rank_of(const std::vector<std::int64_t>& post_counts) {
  OwnedPosterTable table(create_poster_table({}));
  table->poster_count = static_cast<int>(post_counts.size());
  for (std::size_t i = 0; i < post_counts.size(); ++i) {
    table->records[i].post_count = post_counts[i];
  }
  auto order = std::make_unique<RankOrder>();
  build_rank_order(*table, *order);
  return std::vector<int>(order->entries, order->entries + post_counts.size());
}

TEST(RankOrderTest, MostMessagesFirstTiesInOrderOfAppearance) {
  const struct {
    const char* name;
    std::vector<std::int64_t> post_counts;
    std::vector<int> order;
  } cases[] = {
      {"worked example", {3, 5, 3, 7, 5}, {3, 1, 4, 0, 2}},
      {"empty", {}, {}},
      {"one poster", {4}, {0}},
      {"all equal", {2, 2, 2, 2}, {0, 1, 2, 3}},
      {"rising", {1, 2, 3, 4}, {3, 2, 1, 0}},
      {"falling", {4, 3, 2, 1}, {0, 1, 2, 3}},
      {"equal goes behind", {1, 5, 1, 5, 1}, {1, 3, 0, 2, 4}},
      {"past 16 bits", {40000, 70000, 1}, {1, 0, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.order, rank_of(c.post_counts)) << c.name;
}

TEST(RankOrderTest, FullTableIsAStableDescendingSort) {
  std::vector<std::int64_t> counts;
  for (int i = 0; i < kPosterCapacity; ++i) counts.push_back((i * 7919) % 37);
  std::vector<int> order = rank_of(counts);
  for (int r = 1; r < kPosterCapacity; ++r) {
    std::int64_t before = counts[order[r - 1]];
    std::int64_t here = counts[order[r]];
    ASSERT_TRUE(before > here || (before == here && order[r - 1] < order[r])) << r;
  }
}

}  // namespace
}  // namespace bdtally
