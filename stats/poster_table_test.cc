#include "stats/poster_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/helpers.h"

namespace bdtally {
namespace {

// A run draws its key afresh; tests take fixed ones, so that each failure can be
// made again.
constexpr SipKey kKey = {0x0706050403020100u, 0x0F0E0D0C0B0A0908u};
constexpr SipKey kOtherKey = {0x9E3779B97F4A7C15u, 0xD1B54A32D192ED03u};

OwnedPosterTable new_table(const SipKey& key = kKey) {
  OwnedPosterTable table(create_poster_table(key));
  EXPECT_NE(nullptr, table);
  return table;
}

using testing_helpers::day_of;

int add(PosterTable& table, std::string_view id, bool is_reply = false,
        MessageDay day = day_of(97, 5, 12), std::string_view hn = " hn") {
  const ShortText text = short_text(id);
  return find_or_add_poster(table, text, short_text(hn), is_reply, day.stamp,
                            day.day_number);
}

TEST(PosterTableTest, IdentityIsTheExactBytes) {
  OwnedPosterTable table = new_table();
  EXPECT_EQ(0, table->poster_count);
  const struct {
    std::string id;
    int poster_number;
  } messages[] = {
      {"abc", 1},
      {"abcd", 2},
      {"ABC", 3},
      {"", 4},
      {"abc", 1},
      {"", 4},
      {std::string("ab\0", 3), 5},
      {"ab", 6},
      {"\x8E\x52", 7},
      {"\x8E\x53", 8},
      {"abcd", 2},
  };
  for (const auto& m : messages) {
    EXPECT_EQ(m.poster_number, add(*table, m.id)) << "'" << m.id << "'";
  }
  EXPECT_EQ(8, table->poster_count);
  EXPECT_EQ(2, table->records[0].post_count);
  EXPECT_EQ(2, table->records[3].post_count);
}

TEST(PosterTableTest, RecordKeepsFirstHandleAndEarliestDay) {
  OwnedPosterTable table = new_table();
  MessageDay may12 = day_of(97, 5, 12);
  MessageDay may10 = day_of(97, 5, 10);
  MessageDay feb31 = day_of(97, 2, 31);  // the same day number as 3 March
  MessageDay mar3 = day_of(97, 3, 3);

  EXPECT_EQ(1, add(*table, "abc", true, may12, " First"));
  const PosterRecord& record = table->records[0];
  EXPECT_EQ(1, record.post_count);
  EXPECT_EQ(1, record.reply_count);

  add(*table, "abc", false, may10, " Second");
  EXPECT_EQ(may10.day_number, record.first_post_day);
  EXPECT_EQ(10, record.first_post_date.day);

  add(*table, "abc", false, may12, " Third");  // later: nothing moves
  EXPECT_EQ(may10.day_number, record.first_post_day);

  add(*table, "abc", true, feb31);
  add(*table, "abc", false, mar3);  // same day: the date seen first stays
  EXPECT_EQ(feb31.day_number, record.first_post_day);
  EXPECT_EQ(2, record.first_post_date.month);
  EXPECT_EQ(31, record.first_post_date.day);

  EXPECT_EQ(" First", record.HN.view());
  EXPECT_EQ(5, record.post_count);
  EXPECT_EQ(2, record.reply_count);
}

TEST(PosterTableTest, FullTableCountsKnownPostersOnly) {
  OwnedPosterTable table = new_table();
  for (int i = 0; i < kPosterCapacity; ++i) {
    ASSERT_EQ(i + 1, add(*table, "id" + std::to_string(i)));
  }
  EXPECT_EQ(0, add(*table, "newcomer"));
  EXPECT_EQ(0, add(*table, "newcomer"));
  EXPECT_EQ(kPosterCapacity, table->poster_count);
  EXPECT_EQ(1, add(*table, "id0", true));
  EXPECT_EQ(kPosterCapacity, add(*table, "id9999"));
  EXPECT_EQ(2, table->records[0].post_count);
  EXPECT_EQ(1, table->records[0].reply_count);
}

// Two IDs whose hashes agree in every bit the index keeps, the slot where
// their search starts and the entry's tag, are still two posters: the tag only
// spares reading records, and the ID decides. Among 200,000 IDs a few such pairs
// are all but certain (30 bits agree in one pair of 2^30).
TEST(PosterTableTest, IdsAlikeInSlotAndTagAreTwoPosters) {
  OwnedPosterTable table = new_table();
  std::map<std::pair<std::uint32_t, IndexEntry>, std::string> seen;
  std::string first;
  std::string second;
  for (int i = 0; i < 200000 && second.empty(); ++i) {
    const std::string id = "c" + std::to_string(i);
    const PosterLookup lookup = start_lookup(*table, short_text(id));
    auto [at, added] = seen.try_emplace({lookup.slot, lookup.tag}, id);
    if (!added) {
      first = at->second;
      second = id;
    }
  }
  ASSERT_FALSE(second.empty()) << "no two IDs alike in slot and tag";
  EXPECT_EQ(1, add(*table, first));
  EXPECT_EQ(2, add(*table, second));
  EXPECT_EQ(1, add(*table, first));
  EXPECT_EQ(2, add(*table, second));
  EXPECT_EQ(2, table->records[0].post_count);
  EXPECT_EQ(2, table->records[1].post_count);
}

TEST(PosterTableTest, IndexFindsWhatAMapFinds) {
  OwnedPosterTable table = new_table();
  std::mt19937 random(3);
  std::vector<std::string> ids;
  for (int i = 0; i < 12000; ++i) {
    // Short IDs of few letters collide often, in the hash and in their bytes;
    // some run past 30 bytes, where only the first 30 count.
    std::string id;
    int length = random() % 6;
    for (int k = 0; k < length; ++k) id += static_cast<char>('a' + random() % 4);
    id += std::to_string(i % 9000);
    if (i % 50 == 0) id += std::string(30, 'z');
    ids.push_back(id);
  }
  // The reference: poster numbers by the first 30 bytes of the ID.
  std::map<std::string, int> numbers;
  std::vector<std::int64_t> counts(kPosterCapacity + 1);
  for (int message = 0; message < 200000; ++message) {
    // Skewed activity with a long tail, as on a real board.
    std::size_t pick =
        static_cast<std::size_t>(ids.size() * std::pow(random() / 4294967296.0, 3));
    const std::string& id = ids[pick];
    std::string key = id.substr(0, kTextBytes);
    int expected = 0;
    auto known = numbers.find(key);
    if (known != numbers.end()) {
      expected = known->second;
    } else if (numbers.size() < static_cast<std::size_t>(kPosterCapacity)) {
      expected = static_cast<int>(numbers.size()) + 1;
      numbers[key] = expected;
    }
    int got = add(*table, id);
    ASSERT_EQ(expected, got) << "message " << message << " id " << id;
    counts[got] += 1;
  }
  EXPECT_EQ(kPosterCapacity, table->poster_count);
  for (int i = 0; i < table->poster_count; ++i) {
    ASSERT_EQ(counts[i + 1], table->records[i].post_count);
  }
}

// How many index slots a lookup of `id` looks at before it finds the poster or
// an empty slot, as the index is laid out: 1 when the poster stands in the slot
// of its hash, and one more for each slot stepped over after it.
int index_probe_length(const PosterTable& table, const ShortText& id) {
  const PosterLookup lookup = start_lookup(table, id);
  constexpr IndexEntry kPosition = (IndexEntry{1} << kIndexPositionBits) - 1;
  int probes = 1;
  for (std::uint32_t slot = lookup.slot;; slot = (slot + 1) % kIndexSlots, ++probes) {
    const IndexEntry entry = table.index[slot];
    if (entry == 0) return probes;
    if ((entry & ~kPosition) == lookup.tag &&
        table.records[(entry & kPosition) - 1].ID == id) {
      return probes;
    }
  }
}

double mean_probe_length(const std::vector<std::string>& ids, const SipKey& key) {
  OwnedPosterTable table = new_table(key);
  for (const std::string& id : ids) add(*table, id);
  double probes = 0;
  for (const std::string& id : ids) probes += index_probe_length(*table, short_text(id));
  return probes / static_cast<double>(ids.size());
}

// IDs as hosts hand them out, and IDs that differ only in their last bytes, must
// spread over the index as well as any: a lookup looks at fewer than two slots.
TEST(PosterTableTest, IdsOfOneShapeSpreadOverTheIndex) {
  std::vector<std::string> numbered;
  std::vector<std::string> shared_six;
  for (int i = 0; i < kPosterCapacity; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "ZEL%05d", i + 1);
    numbered.push_back(id);
    shared_six.push_back(std::string("ZELNET") + static_cast<char>(0x21 + i / 100) +
                         static_cast<char>(0x21 + i % 100));
  }
  for (const SipKey& key : {kKey, kOtherKey, SipKey{}}) {
    EXPECT_LT(mean_probe_length(numbered, key), 2.0) << key.k0;
    EXPECT_LT(mean_probe_length(shared_six, key), 2.0) << key.k0;
  }
}

// Someone who knew the key could choose IDs that all start their lookup in one
// slot. Under another key the same IDs spread like any others, which is why each
// run draws its own.
TEST(PosterTableTest, IdsChosenForOneKeyDoNotCrowdUnderAnother) {
  OwnedPosterTable probe = new_table(kKey);
  std::uint32_t target = start_lookup(*probe, short_text("seed")).slot;
  std::vector<std::string> crowd;
  for (int i = 0; crowd.size() < 200; ++i) {
    std::string id = "x" + std::to_string(i);
    if (start_lookup(*probe, short_text(id)).slot == target) crowd.push_back(id);
  }
  EXPECT_GT(mean_probe_length(crowd, kKey), 50.0);
  EXPECT_LT(mean_probe_length(crowd, kOtherKey), 2.0);
}

// Asking ahead only moves memory: whatever is asked, in whatever order, and
// whether or not it is looked up after (the page leaves some messages out; the
// oldest asks are let go past the ring's size; a clear forgets them under the
// new key), every lookup gives what it gives when nothing was asked.
TEST(PosterTableTest, AskingAheadNeverChangesALookup) {
  OwnedPosterTable asked = new_table();
  OwnedPosterTable plain_table = new_table();
  std::mt19937 random(21);
  const MessageDay day = day_of(97, 5, 12);
  std::vector<std::string> ahead;  // the IDs asked and not yet looked up
  for (int step = 0; step < 200000; ++step) {
    if (step == 100000) {
      asked->hash_key = kOtherKey;
      clear_poster_table(*asked);
      clear_poster_table(*plain_table);
    }
    const std::string id = "p" + std::to_string(random() % 12000);
    const unsigned what = random() % 8;
    if (what < 5) {  // asked, and looked up some messages later
      ask_ahead(*asked, short_text(id));
      ahead.push_back(id);
    } else if (what < 6) {  // asked and never looked up
      ask_ahead(*asked, short_text(id));
    } else {  // looked up without an ask
      ahead.push_back(id);
    }
    if (what == 7) pass_asked(*asked);  // the oldest ask passed, looked up or not
    if (ahead.size() > random() % 40) {
      const ShortText looked_up = short_text(ahead.front());
      ahead.erase(ahead.begin());
      const bool is_reply = random() % 2 == 0;
      ASSERT_EQ(find_or_add_poster(*plain_table, looked_up, short_text(" hn"), is_reply,
                                   day.stamp, day.day_number),
                find_or_add_poster(*asked, looked_up, short_text(" hn"), is_reply,
                                   day.stamp, day.day_number))
          << step;
    }
  }
  ASSERT_EQ(plain_table->poster_count, asked->poster_count);
  for (int i = 0; i < asked->poster_count; ++i) {
    EXPECT_EQ(plain_table->records[i].ID, asked->records[i].ID) << i;
    EXPECT_EQ(plain_table->records[i].post_count, asked->records[i].post_count) << i;
    EXPECT_EQ(plain_table->records[i].reply_count, asked->records[i].reply_count) << i;
  }
}

}  // namespace
}  // namespace bdtally
