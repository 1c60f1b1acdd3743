#include "web/core/topics.h"

#include <algorithm>
#include <cstring>

namespace bdtally {
namespace {

// The subject rule, as a Japanese board's members wrote their subjects:
//  - The line is read a character at a time from its "Subj:" on, a
//    double-byte character of Shift_JIS (a lead byte 81-9F or E0-FC and a
//    trail byte 40-7E or 80-FC) whole, so that no mark is ever read out of
//    the second byte of a character ('R' is 52, 'e' 65, '^' 5E: all of them
//    trail bytes too) and no character is cut in two. A lead byte without a
//    trail after it is a byte of its own.
//  - Blanks are the blank (20), the tab (09) and the full-width blank
//    (81 40); those before the subject and after it are no part of it, those
//    inside it are, byte for byte.
//  - A reply mark is R, e, an optional ^ and digits, and a colon or ">", each
//    letter of either case and either width, the colon and ">" of either
//    width: "Re:", "RE:", "re:", "Re^2:", "Re>", "Ｒｅ：" (82 71 82 85 81 46),
//    "Ｒｅ>" alike. Marks in a row, blanks between and after them, all go:
//    "Re: Re^3: Ｒｅ： x" is a reply of the subject "x".
//  - The piece is every byte the reader gave of the line: where it has no LF
//    (the line went on past 199 bytes, or the log ended in it), its last byte
//    is the subject's too, though the tool's own fields are read without it:
//    so the subjects of two long lines are their first 194 bytes. A piece cut
//    in the middle of a double-byte character leaves its lead byte, alone at
//    its end, out of the subject, which never ends in half a character.
//  - Letter case counts in the subject itself, as in every text of the log.
//  - A subject that is empty once its marks and blanks are taken off belongs
//    to no topic: such messages are counted apart.
// This is the page's reading only: the tool's replies remain the lines with
// "Re:" in columns 6 to 8, and the ranking counts those.

bool is_lead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
bool is_trail(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// A character of the line: its bytes, at most two.
struct Character {
  unsigned char first = 0;
  unsigned char second = 0;  // 0 for a single byte
  std::size_t size = 0;      // 0 at the end
};

Character character_at(std::string_view line, std::size_t at) {
  if (at >= line.size()) return {};
  const auto c = static_cast<unsigned char>(line[at]);
  if (is_lead(c) && at + 1 < line.size() &&
      is_trail(static_cast<unsigned char>(line[at + 1])))
    return {c, static_cast<unsigned char>(line[at + 1]), 2};
  return {c, 0, 1};
}

// Whether the character is one of those a reply mark is made of: a byte, or
// a full-width form given as its two bytes.
bool one_of(const Character& c, unsigned char ascii_a, unsigned char ascii_b,
            unsigned short wide_a, unsigned short wide_b) {
  if (c.size == 1) return c.first == ascii_a || c.first == ascii_b;
  if (c.size == 2) {
    const unsigned short wide = static_cast<unsigned short>(c.first << 8 | c.second);
    return wide == wide_a || wide == wide_b;
  }
  return false;
}

constexpr unsigned short kWideR = 0x8271, kWideSmallR = 0x8292;       // Ｒ ｒ
constexpr unsigned short kWideE = 0x8264, kWideSmallE = 0x8285;       // Ｅ ｅ
constexpr unsigned short kWideColon = 0x8146, kWideGreater = 0x8184;  // ： ＞
constexpr unsigned short kWideBlank = 0x8140;                         // 全角空白

bool is_blank(const Character& c) { return one_of(c, ' ', '\t', kWideBlank, kWideBlank); }

// Where the reply mark at `at` ends, or `at` where none begins there.
std::size_t after_reply_mark(std::string_view line, std::size_t at) {
  std::size_t next = at;
  Character c = character_at(line, next);
  if (!one_of(c, 'R', 'r', kWideR, kWideSmallR)) return at;
  c = character_at(line, next += c.size);
  if (!one_of(c, 'e', 'E', kWideE, kWideSmallE)) return at;
  c = character_at(line, next += c.size);
  if (c.size == 1 && c.first == '^') {
    std::size_t digits = 0;
    for (c = character_at(line, next += c.size);
         c.size == 1 && c.first >= '0' && c.first <= '9';
         c = character_at(line, next += c.size)) {
      ++digits;
    }
    if (digits == 0) return at;
  }
  if (!one_of(c, ':', '>', kWideColon, kWideGreater)) return at;
  return next + c.size;
}

std::size_t after_blanks(std::string_view line, std::size_t at) {
  for (Character c = character_at(line, at); is_blank(c); c = character_at(line, at))
    at += c.size;
  return at;
}

std::uint32_t pair_slot(const TopicTable& topics, std::uint32_t pair) {
  // Multiply-shift under the run's key: two pairs share a slot with chance
  // about 2 / slots, whichever pairs they are.
  return static_cast<std::uint32_t>(
      (topics.pair_multiplier * pair + topics.pair_offset) >> (64 - kTopicPairSlotBits));
}

// Adds the pair of `topic` and poster index `poster` if it is new; false when
// it is new and there is no room for it.
bool add_pair(TopicTable& topics, int topic, int poster, bool& added) {
  const std::uint32_t pair = static_cast<std::uint32_t>(topic) * kPosterCapacity +
                             static_cast<std::uint32_t>(poster) + 1;
  constexpr std::uint32_t kMask = kTopicPairSlots - 1;
  for (std::uint32_t slot = pair_slot(topics, pair);; slot = (slot + 1) & kMask) {
    const std::uint32_t entry = topics.pairs[slot];
    if (entry == pair) {
      added = false;
      return true;
    }
    if (entry == 0) {
      if (topics.pair_count == kTopicPairCapacity) return false;
      topics.pairs[slot] = pair;
      ++topics.pair_count;
      added = true;
      return true;
    }
  }
}

// The index of the topic of `subject`, added if new; -1 when it is new and the
// table is full.
int find_or_add_topic(TopicTable& topics, std::string_view subject) {
  const std::uint64_t hash = sip_hash<1, 3>(topics.key, subject);
  constexpr std::uint32_t kMask = kTopicIndexSlots - 1;
  const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 48) << 16;
  for (std::uint32_t slot = static_cast<std::uint32_t>(hash) & kMask;;
       slot = (slot + 1) & kMask) {
    const std::uint32_t entry = topics.index[slot];
    if (entry == 0) {
      if (topics.topic_count == kTopicCapacity) return -1;
      const int t = topics.topic_count++;
      topics.index[slot] = tag | static_cast<std::uint32_t>(t + 1);
      topics.subject_size[t] = static_cast<std::int32_t>(subject.size());
      std::memcpy(topics.subjects[t], subject.data(), subject.size());
      // The rest of its room is zeroed: the record hands the rooms on whole.
      std::memset(topics.subjects[t] + subject.size(), 0, kSubjectBytes - subject.size());
      topics.message_count[t] = 0;
      topics.reply_count[t] = 0;
      topics.poster_count[t] = 0;
      topics.posters_at_least[t] = 0;
      topics.opener[t] = kNoOpener;
      return t;
    }
    if ((entry & 0xFFFF0000u) != tag) continue;
    const int t = static_cast<int>(entry & 0xFFFFu) - 1;
    if (std::string_view(topics.subjects[t],
                         static_cast<std::size_t>(topics.subject_size[t])) == subject)
      return t;
  }
}

}  // namespace

SubjectReading read_subject(std::string_view line, bool has_lf) {
  if (line.size() < kSubjectLabelBytes) return {{}, false};
  // Where the subject can end: the piece's end, less a lead byte alone at the
  // end of a piece that was cut (only a cut piece can end in one, and only the
  // characters read from the start tell whether its last byte is alone).
  std::size_t at = kSubjectLabelBytes;
  if (!has_lf) {
    for (Character c = character_at(line, at); c.size > 0; c = character_at(line, at)) {
      if (c.size == 1 && is_lead(c.first) && at + 1 == line.size()) {
        line.remove_suffix(1);
        break;
      }
      at += c.size;
    }
  }

  bool is_reply = false;
  at = after_blanks(line, kSubjectLabelBytes);
  for (std::size_t mark_end = after_reply_mark(line, at); mark_end != at;
       mark_end = after_reply_mark(line, at)) {
    is_reply = true;
    at = after_blanks(line, mark_end);
  }
  const std::size_t subject_start = at;
  std::size_t subject_end = at;
  for (Character c = character_at(line, at); c.size > 0; c = character_at(line, at)) {
    at += c.size;
    if (!is_blank(c)) subject_end = at;
  }
  return {line.substr(subject_start, subject_end - subject_start), is_reply};
}

void reset_topics(TopicTable& topics, const SipKey& key) {
  topics.topic_count = 0;
  topics.key = key;
  // The pairs' multiplier and offset, drawn from the key as the posters'
  // index draws its own: SipHash of their numbers under it.
  const char numbers[2] = {'m', 'o'};
  topics.pair_multiplier = sip_hash<2, 4>(key, std::string_view(&numbers[0], 1)) | 1;
  topics.pair_offset = sip_hash<2, 4>(key, std::string_view(&numbers[1], 1));
  topics.pair_count = 0;
  topics.messages_beyond_table = 0;
  topics.messages_without_subject = 0;
  topics.pairs_not_kept = 0;
  std::memset(topics.index, 0, sizeof topics.index);
  std::memset(topics.pairs, 0, sizeof topics.pairs);
}

void add_to_topics(TopicTable& topics, const TopicMessage& message) {
  const SubjectReading reading =
      read_subject(message.subject_line, message.subject_has_lf);
  if (reading.subject.empty()) {
    ++topics.messages_without_subject;
    return;
  }
  const int t = find_or_add_topic(topics, reading.subject);
  if (t < 0) {
    ++topics.messages_beyond_table;
    return;
  }
  const int poster = message.poster_number - 1;  // -1 where it had no room
  if (topics.message_count[t] == 0 || message.day_number < topics.first_day[t]) {
    topics.first_day[t] = message.day_number;
    topics.first_date[t] = message.date;
  }
  if (topics.message_count[t] == 0 || message.day_number > topics.last_day[t]) {
    topics.last_day[t] = message.day_number;
    topics.last_date[t] = message.date;
  }
  ++topics.message_count[t];
  if (reading.is_reply) {
    ++topics.reply_count[t];
  } else if (topics.opener[t] == kNoOpener) {
    // The first message without a mark, in the log's order, opened it.
    topics.opener[t] = poster >= 0 ? poster : kOpenerNotKept;
  }
  bool added = false;
  if (poster < 0 || !add_pair(topics, t, poster, added)) {
    // A poster who is in no pair may or may not have written in it before.
    if (poster >= 0) ++topics.pairs_not_kept;
    topics.posters_at_least[t] = 1;
  } else if (added) {
    ++topics.poster_count[t];
  }
}

void rank_topics(const TopicTable& topics, std::int32_t* order) {
  for (int t = 0; t < topics.topic_count; ++t) order[t] = t;
  std::sort(order, order + topics.topic_count, [&topics](std::int32_t a, std::int32_t b) {
    if (topics.reply_count[a] != topics.reply_count[b])
      return topics.reply_count[a] > topics.reply_count[b];
    if (topics.message_count[a] != topics.message_count[b])
      return topics.message_count[a] > topics.message_count[b];
    return a < b;
  });
}

void count_openers(const TopicTable& topics, int posters, std::int64_t* topics_opened,
                   std::int64_t* replies_drawn) {
  for (int p = 0; p < posters; ++p) topics_opened[p] = replies_drawn[p] = 0;
  for (int t = 0; t < topics.topic_count; ++t) {
    const std::int32_t opener = topics.opener[t];
    if (opener < 0 || opener >= posters) continue;
    ++topics_opened[opener];
    replies_drawn[opener] += topics.reply_count[t];
  }
}

}  // namespace bdtally
