#include "web/core/topics.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "report/report_writer.h"
#include "tests/helpers.h"
#include "tests/plain_reader.h"
#include "web/core/page_scan.h"

namespace bdtally {
namespace {

using testing_helpers::block;

// A message number in its five columns.
std::string number(int n) {
  std::string text = std::to_string(n);
  return std::string(5 - text.size(), ' ') + text;
}

// Shift_JIS: あ 82 A0, 話題 98 62 91 E8, ＝ 81 81, ヒ 83 71, 全角空白 81 40,
// Ｒｅ： 82 71 82 85 81 46, ＲＥ＞ 82 71 82 64 81 84.
const std::string kA = "\x82\xA0";
const std::string kTopic = "\x98\x62\x91\xE8";
const std::string kWideBlank = "\x81\x40";
const std::string kWideRe = "\x82\x71\x82\x85\x81\x46";

struct SubjectCase {
  std::string line;
  bool has_lf;
  std::string subject;
  bool is_reply;
};

TEST(TopicsTest, ReadsTheSubjectAfterTheReplyMarks) {
  const std::string long_a = [] {
    std::string s;
    for (int i = 0; i < 96; ++i) s += kA;
    return s;
  }();
  const SubjectCase cases[] = {
      {"Subj: hello", true, "hello", false},
      {"Subj: Re: hello", true, "hello", true},
      {"Subj:Re:hello", true, "hello", true},
      {"Subj: RE: hello", true, "hello", true},
      {"Subj: re: hello", true, "hello", true},
      {"Subj: Re^2: hello", true, "hello", true},
      {"Subj: Re^12:hello", true, "hello", true},
      {"Subj: Re>hello", true, "hello", true},
      {"Subj: Re: Re: Re^3: hello", true, "hello", true},
      {"Subj: " + kWideRe + "hello", true, "hello", true},
      {"Subj: \x82\x71\x82\x64\x81\x84 Re: hello", true, "hello", true},
      {"Subj:\t" + kWideBlank + "Re:" + kWideBlank + kTopic + kWideBlank + " \t", true,
       kTopic, true},
      // Blanks inside are the subject's; case counts in it.
      {"Subj: Re: Hello  World ", true, "Hello  World", true},
      // No mark: R and e without the colon, a ^ without digits, a mark later on.
      {"Subj: Reunion", true, "Reunion", false},
      {"Subj: Re", true, "Re", false},
      {"Subj: Re^: hello", true, "Re^: hello", false},
      {"Subj: hello Re: x", true, "hello Re: x", false},
      // Empty subjects.
      {"Subj:", true, "", false},
      {"Subj: " + kWideBlank + " ", true, "", false},
      {"Subj: Re: Re: ", true, "", true},
      // A trail byte is no mark and no blank: 88 52 is one character and its
      // 52 no R; 81 81 40 is ＝ and @, no full-width blank at the end.
      {"Subj: \x88Re: hello", true, "\x88Re: hello", false},
      {"Subj: Re: x\x81\x81\x40", true, "x\x81\x81\x40", true},
      {"Subj: Re: x\x83\x40 ", true, "x\x83\x40", true},
      // A lead byte without a trail is a byte of its own.
      {"Subj: \x82 Re: x", true, "\x82 Re: x", false},
      // A piece without its LF keeps its last byte, but never half a character.
      {"Subj: abc", false, "abc", false},
      {"Subj: x\x82", true, "x\x82", false},
      {"Subj: x\x82", false, "x", false},
      {"Subj: " + long_a + "\x82", false, long_a, false},
      {"Subj: Re: " + kA, false, kA, true},
  };
  for (const SubjectCase& c : cases) {
    const SubjectReading reading = read_subject(c.line, c.has_lf);
    EXPECT_EQ(c.subject, reading.subject) << c.line;
    EXPECT_EQ(c.is_reply, reading.is_reply) << c.line;
  }
}

// The rule read plainly: the line as a list of its characters, the marks and
// blanks taken off its front, the blanks off its back.
struct PlainSubject {
  std::string subject;
  bool is_reply = false;
};

PlainSubject plain_subject(std::string piece) {
  const bool has_lf = !piece.empty() && piece.back() == '\n';
  if (has_lf) piece.pop_back();
  auto lead = [](unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  };
  auto trail = [](unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
  };
  std::vector<std::string> chars;
  for (std::size_t i = 5; i < piece.size();) {
    const std::size_t size =
        lead(piece[i]) && i + 1 < piece.size() && trail(piece[i + 1]) ? 2 : 1;
    chars.push_back(piece.substr(i, size));
    i += size;
  }
  if (!has_lf && !chars.empty() && chars.back().size() == 1 &&
      lead(static_cast<unsigned char>(chars.back()[0])))
    chars.pop_back();
  const std::set<std::string> blanks = {" ", "\t", "\x81\x40"};
  const std::set<std::string> r = {"R", "r", "\x82\x71", "\x82\x92"};
  const std::set<std::string> e = {"E", "e", "\x82\x64", "\x82\x85"};
  const std::set<std::string> ends = {":", ">", "\x81\x46", "\x81\x84"};
  PlainSubject result;
  std::size_t at = 0;
  auto is = [&chars](std::size_t i, const std::set<std::string>& set) {
    return i < chars.size() && set.count(chars[i]) > 0;
  };
  for (;;) {
    while (is(at, blanks)) ++at;
    std::size_t i = at;
    if (!is(i, r) || !is(i + 1, e)) break;
    i += 2;
    if (i < chars.size() && chars[i] == "^") {
      const std::size_t digits = ++i;
      while (i < chars.size() && chars[i].size() == 1 && std::isdigit(chars[i][0])) ++i;
      if (i == digits) break;
    }
    if (!is(i, ends)) break;
    at = i + 1;
    result.is_reply = true;
  }
  std::size_t end = chars.size();
  while (end > at && blanks.count(chars[end - 1]) > 0) --end;
  for (std::size_t i = at; i < end; ++i) result.subject += chars[i];
  return result;
}

// The page's run over a log held in memory with its topics counted.
struct TopicRun {
  std::unique_ptr<Run> run = std::make_unique<Run>();
  std::unique_ptr<BoardPicture> picture = std::make_unique<BoardPicture>();
  std::unique_ptr<TopicTable> topics = std::make_unique<TopicTable>();
  std::unique_ptr<MessageLengths> lengths = std::make_unique<MessageLengths>();
  std::string progress, report;

  TopicRun(const std::string& log, const PictureRequest& request, int full_pairs = 0) {
    EXPECT_TRUE(obtain_poster_table(*run, {3, 4}));
    reset_run(*run);
    reset_picture(*picture, request);
    reset_topics(*topics, {5, 6});
    reset_lengths(*lengths);
    topics->pair_count = full_pairs;
    start_writing(run->errors, &progress);
    start_writing(run->report, &report);
    run->headers.start(log);
    PageScan scan(*run, *picture, *lengths, *topics);
    while (scan.take_messages()) {
    }
  }
};

// A log of messages of a few posters on a few subjects, written every way the
// rule reads, with lines that are no header between them.
std::string topic_log(std::mt19937& random) {
  auto pick = [&random](int n) { return static_cast<int>(random() % n); };
  const std::vector<std::string> marks = {
      "",      "",         "",      "Re: ", "RE:", "re: Re: ", "Re^2: ",           "Re>",
      kWideRe, kWideBlank, "Re^: ", " ",    "\t",  "Re",       "\x82\x71\x82\x85>"};
  std::vector<std::string> subjects = {
      "hello",         "Hello",     "hello world", kTopic, kTopic + kWideBlank,
      "x\x81\x81\x40", "\x88Re: a", "a\x83\x52",   "",     " "};
  std::string long_one;
  for (int i = 0; i < 95; ++i) long_one += kA;
  subjects.push_back(long_one);         // cut at the piece by some marks
  subjects.push_back(long_one + "zz");  // and the same topic once cut
  for (int i = 0; i < 30; ++i) subjects.push_back("t" + std::to_string(i));
  std::string log;
  for (int n = 1; n <= 2500; ++n) {
    if (pick(20) == 0) log += "Subj: Re: no header\r\n";
    const std::string subject = "Subj: " + marks[pick(static_cast<int>(marks.size()))] +
                                subjects[pick(static_cast<int>(subjects.size()))] +
                                (pick(4) == 0 ? " " : "");
    const std::string time = testing_helpers::time_line(
        "9" + std::to_string(5 + pick(4)) + "/0" + std::to_string(1 + pick(9)) + "/1" +
        std::to_string(pick(9)) + " 12:00:00");
    log += block(number(n), "id" + std::to_string(pick(40)) + " Name", time,
                 subject + (pick(10) == 0 ? "" : "\r\n"));
  }
  return log;
}

struct PlainTopic {
  std::int64_t messages = 0, replies = 0;
  std::set<std::string> posters;
  std::int32_t opener = kNoOpener;
  DayNumber first = 0, last = 0;
};

// The month of a header's date as the report prints it: -1 for none.
int plain_month(const plain::Header& h) {
  const int year = h.yy <= 50 ? 2000 + h.yy : 1900 + h.yy;
  const int month = (year - 1951) * 12 + h.month - 1;
  return h.month >= 1 && h.month <= 12 && month >= 0 && month < kPictureMonths ? month
                                                                               : -1;
}

// Every topic's figures, and every poster's topics opened and the replies
// those drew, are those of a plain count of the log: of the whole log, and of
// the log kept to some months.
TEST(TopicsTest, TheTopicsAgreeWithThePlainCountOfTheLog) {
  std::mt19937 random(7);
  for (int round = 0; round < 4; ++round) {
    const std::string log = topic_log(random);
    const std::vector<plain::Header> headers = plain::headers(log);
    ASSERT_GT(headers.size(), 2000u);
    const int from = (1996 - 1951) * 12 + round * 3;
    const PictureRequest requests[] = {{}, {true, from, from + 14, {}}};
    for (const PictureRequest& request : requests) {
      std::map<std::string, int> poster_index;
      std::map<std::string, PlainTopic> plain;
      std::vector<std::string> order;
      std::int64_t without_subject = 0;
      for (const plain::Header& h : headers) {
        const int month = plain_month(h);
        if (request.has_period &&
            (month < request.first_month || month > request.last_month))
          continue;
        if (poster_index.count(h.id) == 0)
          poster_index.emplace(h.id, poster_index.size());
        const PlainSubject s = plain_subject(h.subject_piece);
        if (s.subject.empty()) {
          ++without_subject;
          continue;
        }
        if (plain.count(s.subject) == 0) order.push_back(s.subject);
        PlainTopic& topic = plain[s.subject];
        const DayNumber day = make_date_stamp(h.yy, h.month, h.day).day_number;
        if (topic.messages == 0 || day < topic.first) topic.first = day;
        if (topic.messages == 0 || day > topic.last) topic.last = day;
        ++topic.messages;
        topic.replies += s.is_reply;
        if (!s.is_reply && topic.opener == kNoOpener) topic.opener = poster_index[h.id];
        topic.posters.insert(h.id);
      }
      const TopicRun page(log, request);
      const TopicTable& topics = *page.topics;
      const std::string what = "round " + std::to_string(round) +
                               (request.has_period ? ", a period" : ", the whole log");
      ASSERT_EQ(order.size(), static_cast<std::size_t>(topics.topic_count)) << what;
      EXPECT_EQ(without_subject, topics.messages_without_subject) << what;
      EXPECT_EQ(0, topics.messages_beyond_table) << what;
      std::vector<std::int64_t> opened(poster_index.size()), drawn(poster_index.size());
      for (int t = 0; t < topics.topic_count; ++t) {
        const std::string subject(topics.subjects[t], topics.subject_size[t]);
        ASSERT_EQ(order[t], subject) << what << ", topic " << t;
        const PlainTopic& p = plain[subject];
        EXPECT_EQ(p.messages, topics.message_count[t]) << what << ", " << subject;
        EXPECT_EQ(p.replies, topics.reply_count[t]) << what << ", " << subject;
        EXPECT_EQ(static_cast<std::int64_t>(p.posters.size()), topics.poster_count[t])
            << what << ", " << subject;
        EXPECT_EQ(0, topics.posters_at_least[t]) << what << ", " << subject;
        EXPECT_EQ(p.opener, topics.opener[t]) << what << ", " << subject;
        EXPECT_EQ(p.first, topics.first_day[t]) << what << ", " << subject;
        EXPECT_EQ(p.last, topics.last_day[t]) << what << ", " << subject;
        if (p.opener >= 0) {
          opened[p.opener] += 1;
          drawn[p.opener] += p.replies;
        }
      }
      const int posters = page.run->table->poster_count;
      ASSERT_EQ(poster_index.size(), static_cast<std::size_t>(posters)) << what;
      std::vector<std::int64_t> topics_opened(posters), replies_drawn(posters);
      count_openers(topics, posters, topics_opened.data(), replies_drawn.data());
      EXPECT_EQ(opened, topics_opened) << what;
      EXPECT_EQ(drawn, replies_drawn) << what;
    }
  }
}

// The chart's order: most replies, then most messages, then first appearance.
TEST(TopicsTest, RanksByRepliesThenMessagesThenFirstAppearance) {
  std::string log;
  int n = 0;
  auto add = [&](const std::string& subject) {
    log += block(number(++n), "abc Taro", testing_helpers::kTime,
                 "Subj: " + subject + "\r\n");
  };
  for (const char* s : {"a", "b", "Re: b", "c", "Re: c", "c", "d", "Re: a", "e"}) add(s);
  const TopicRun page(log, {});
  std::vector<std::int32_t> order(page.topics->topic_count);
  rank_topics(*page.topics, order.data());
  // a, b, c, d, e: a 1 reply 2 messages, b 1/2, c 1/3, d 0/1, e 0/1.
  EXPECT_EQ((std::vector<std::int32_t>{2, 0, 1, 3, 4}), order);
}

// Past the table's room, new subjects are counted as messages beyond it and
// the topics it holds still count; where the pairs are full, or a poster has no
// room in the poster table, a topic's posters are said to be a lower bound;
// an opener without room in the poster table is none.
TEST(TopicsTest, WhatDoesNotFitIsCountedAndSaid) {
  std::string log;
  for (int t = 0; t < kTopicCapacity + 3; ++t) {
    log += block(number(1), "abc Taro", testing_helpers::kTime,
                 "Subj: s" + std::to_string(t) + "\r\n");
  }
  log += block(number(2), "def Jiro", testing_helpers::kTime, "Subj: Re: s0\r\n");
  log += block(number(3), "ghi Hanako", testing_helpers::kTime,
               "Subj: Re: s" + std::to_string(kTopicCapacity) + "\r\n");
  const TopicRun full(log, {});
  EXPECT_EQ(kTopicCapacity, full.topics->topic_count);
  EXPECT_EQ(4, full.topics->messages_beyond_table);
  EXPECT_EQ(2, full.topics->message_count[0]);
  EXPECT_EQ(2, full.topics->poster_count[0]);
  EXPECT_EQ(0, full.topics->opener[0]);
  EXPECT_EQ(0, full.topics->pairs_not_kept);

  // The pairs full from the start: every topic's posters are a lower bound.
  const std::string small = block(number(1), "abc Taro") + block(number(2), "def Jiro");
  const TopicRun no_pairs(small, {}, kTopicPairCapacity);
  EXPECT_EQ(0, no_pairs.topics->poster_count[0]);
  EXPECT_EQ(1, no_pairs.topics->posters_at_least[0]);
  EXPECT_EQ(2, no_pairs.topics->pairs_not_kept);
  EXPECT_EQ(0, no_pairs.topics->opener[0]);

  // The poster table full: the next poster's message opens a topic with no
  // opener that is known, and its posters are at least those counted.
  std::string posters;
  for (int p = 0; p < kPosterCapacity; ++p) {
    posters += block(number(1), "p" + std::to_string(p) + " N", testing_helpers::kTime,
                     "Subj: Re: many\r\n");
  }
  posters += block(number(2), "late N", testing_helpers::kTime, "Subj: many\r\n");
  const TopicRun no_room(posters, {});
  EXPECT_EQ(kPosterCapacity, no_room.topics->poster_count[0]);
  EXPECT_EQ(1, no_room.topics->posters_at_least[0]);
  EXPECT_EQ(kOpenerNotKept, no_room.topics->opener[0]);
}

}  // namespace
}  // namespace bdtally
