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
      {"past 32 bits", {5000000000, 1, 4294967296, 5000000000}, {0, 3, 2, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.order, rank_of(c.post_counts)) << c.name;
}

TEST(RankOrderTest, FullTableIsAStableDescendingSort) {
  // Counts with many ties, in one byte and spread over several, some of which
  // differ only in a high byte.
  const struct {
    const char* name;
    std::int64_t (*count_of)(int i);
  } shapes[] = {
      {"below 37", [](int i) -> std::int64_t { return (i * 7919) % 37; }},
      {"three bytes", [](int i) -> std::int64_t { return (i * 7919) % 37 * 70001; }},
      {"high bytes only",
       [](int i) -> std::int64_t {
         return std::int64_t{(i * 7919) % 5} << (8 * (i % 8));
       }},
      {"past 62 bits",
       [](int i) -> std::int64_t { return (std::int64_t{1} << 62) + (i * 7919) % 37; }},
  };
  for (const auto& shape : shapes) {
    std::vector<std::int64_t> counts;
    for (int i = 0; i < kPosterCapacity; ++i) counts.push_back(shape.count_of(i));
    std::vector<int> order = rank_of(counts);
    for (int r = 1; r < kPosterCapacity; ++r) {
      std::int64_t before = counts[order[r - 1]];
      std::int64_t here = counts[order[r]];
      ASSERT_TRUE(before > here || (before == here && order[r - 1] < order[r]))
          << shape.name << " at place " << r;
    }
  }
}

}  // namespace
}  // namespace bdtally
