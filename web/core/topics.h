// The board's topics as the page counts them: a message's subject is its
// subject line with the reply marks before it taken off, and the messages of
// one subject, byte for byte, are one topic. A fixed table, the same for every
// log, counted beside the run; what does not fit in it is counted and said.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scan/calendar.h"
#include "scan/log_reader.h"
#include "stats/poster_table.h"
#include "stats/sip_hash.h"

namespace bdtally {

/// "Subj:", which every subject line begins with.
inline constexpr std::size_t kSubjectLabelBytes = 5;
/// The longest subject: a piece of 199 bytes less its "Subj:".
inline constexpr std::size_t kSubjectBytes = kPieceBytes - kSubjectLabelBytes;

/// What the page reads in a subject line: the subject, and whether a reply
/// mark stood before it. The subject is empty where the line holds none.
struct SubjectReading {
  std::string_view subject;
  bool is_reply;
};

/// The subject of `line`, a subject line's piece as the reader cut it ("Subj:"
/// and all, without its LF, which it has where `has_lf`). REQUIRES: `line`
/// begins with "Subj:". The rule is written out in topics.cc.
SubjectReading read_subject(std::string_view line, bool has_lf);

/// As many topics as posters: beyond them, a message of a new subject is
/// counted in no topic, only in messages_beyond_table.
inline constexpr int kTopicCapacity = 10000;
/// The index's slots, as the poster table's: a full table fills 61 % of them.
inline constexpr int kTopicIndexSlots = 16384;
static_assert((kTopicIndexSlots & (kTopicIndexSlots - 1)) == 0, "slots by a mask");
static_assert(kTopicCapacity < kTopicIndexSlots, "the index always has an empty slot");
static_assert(kTopicCapacity < (1 << 16), "a topic's position fits an entry's 16 bits");

/// The (topic, poster) pairs kept to count each topic's distinct posters: a
/// topic whose pair finds no room (or whose poster has none in the poster
/// table) says its count is at least what it is. 300,000 pairs fill 57 % of
/// the slots, and no board of ten thousand topics comes near them.
inline constexpr int kTopicPairCapacity = 300000;
inline constexpr int kTopicPairSlotBits = 19;
inline constexpr int kTopicPairSlots = 1 << kTopicPairSlotBits;
static_assert(kTopicPairCapacity < kTopicPairSlots,
              "the pairs always have an empty slot");
static_assert(std::uint64_t{kTopicCapacity} * kPosterCapacity < 0xFFFFFFFFu,
              "a pair fits 32 bits");

/// A topic's opener where it has none: no message of it without a reply mark,
/// or the poster of the first one had no room in the poster table.
inline constexpr std::int32_t kNoOpener = -1;
inline constexpr std::int32_t kOpenerNotKept = -2;

/// The topics, each field an array by topic index (in order of first
/// appearance), as the page's record hands them on.
struct TopicTable {
  int topic_count;
  SipKey key;  // the index's, drawn for the run
  std::uint64_t pair_multiplier, pair_offset;
  int pair_count;
  /// Messages of a subject new when the table was full, messages whose
  /// subject is empty, and pairs that found no room.
  std::int64_t messages_beyond_table;
  std::int64_t messages_without_subject;
  std::int64_t pairs_not_kept;

  std::int64_t message_count[kTopicCapacity];
  std::int64_t reply_count[kTopicCapacity];
  std::int64_t poster_count[kTopicCapacity];
  std::int32_t posters_at_least[kTopicCapacity];  // 1: poster_count is a lower bound
  std::int32_t opener[kTopicCapacity];  // a poster index, or kNoOpener, kOpenerNotKept
  DayNumber first_day[kTopicCapacity];
  DayNumber last_day[kTopicCapacity];
  DateStamp first_date[kTopicCapacity];
  DateStamp last_date[kTopicCapacity];
  std::int32_t subject_size[kTopicCapacity];
  char subjects[kTopicCapacity][kSubjectBytes];  // topic t's at subjects[t]

  // 0 for an empty slot, else the topic index + 1 in the low 16 bits and 16
  // bits of the subject's hash above them.
  std::uint32_t index[kTopicIndexSlots];
  // 0 for an empty slot, else topic * kPosterCapacity + poster index + 1.
  std::uint32_t pairs[kTopicPairSlots];
};

/// Empties the table for a run, its index and pairs keyed by `key`.
void reset_topics(TopicTable& topics, const SipKey& key);

/// What the topics take of one message that the run counted.
struct TopicMessage {
  std::string_view subject_line;  // as PageMessage::subject() gives it
  bool subject_has_lf;
  int poster_number;  // 0 when the poster table had no room
  DateStamp date;
  DayNumber day_number;
};

void add_to_topics(TopicTable& topics, const TopicMessage& message);

/// The topic indices by most replies, then most messages, then first
/// appearance: the order of the page's chart of topics. `order` holds
/// topic_count of them.
void rank_topics(const TopicTable& topics, std::int32_t* order);

/// For each of the `posters` posters, the topics whose opener they are and the
/// replies those drew.
void count_openers(const TopicTable& topics, int posters, std::int64_t* topics_opened,
                   std::int64_t* replies_drawn);

}  // namespace bdtally
