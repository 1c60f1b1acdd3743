// Whole runs over logs that a crashed, upgraded or hand-edited host leaves
// behind: every run must end with a whole report and the same tallies for the
// same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "scan/run_driver.h"
#include "tests/helpers.h"

namespace bdtally {
namespace {

using testing_helpers::block;
using testing_helpers::kSubject;
using testing_helpers::kTime;
using testing_helpers::message_line;
using testing_helpers::time_line;

struct WholeRun {
  std::unique_ptr<Run> run = std::make_unique<Run>();
  const BoardTally& tally = run->tally;
  const PosterTable* table = nullptr;
  std::string progress_bytes;
  std::string report;

  explicit WholeRun(const std::string& log_bytes) {
    EXPECT_TRUE(obtain_poster_table(*run, {1, 2}));
    table = run->table.get();
    testing_helpers::tally(*run, log_bytes, &progress_bytes, &report);
  }
};

std::string escaped(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  return text;
}

std::string stamp(const DateStamp& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d/%d", date.year, date.month, date.day,
                date.weekday);
  return text;
}

// What a run made of its log, in a line: counts, period, the non-zero hour and
// weekday counts, the first three posters and the filled milestone slots.
std::string describe(const WholeRun& run) {
  const BoardTally& tally = run.tally;
  std::ostringstream text;
  text << "n=" << tally.message_count << " p=" << run.table->poster_count;
  if (tally.message_count > 0) {
    text << " period=" << stamp(tally.earliest_date) << ".." << stamp(tally.latest_date)
         << " days=" << period_days(tally);
  }
  text << " h[";
  for (int h = 0; h < kHours; ++h) {
    if (tally.hour_counts[h] != 0) text << " " << h << "=" << tally.hour_counts[h];
  }
  text << " ] w[";
  for (int w = 0; w < kWeekdays; ++w) {
    if (tally.weekday_counts[w] != 0) text << " " << w << "=" << tally.weekday_counts[w];
  }
  text << " ]";
  for (int i = 0; i < run.table->poster_count && i < 3; ++i) {
    const PosterRecord& r = run.table->records[i];
    text << " {" << escaped(r.ID.view()) << "|" << escaped(r.HN.view()) << "|"
         << r.post_count << "/" << r.reply_count << "|" << stamp(r.first_post_date)
         << "}";
  }
  text << " m[";
  for (int s = 0; s < kMilestoneSlots; ++s) {
    const MilestoneSlot& slot = tally.milestones[s];
    if (slot.filled)
      text << " " << s << "=" << slot.poster_number << "@" << stamp(slot.date);
  }
  text << " ]";
  return text.str();
}

const std::string kPlain = block("    5");
const std::string kMay12 = "1997-05-12/1";
const std::string kAbc = "{abc| Taro|1/0|" + kMay12 + "}";
const std::string kOnePlain = "n=1 p=1 period=" + kMay12 + ".." + kMay12 +
                              " days=1 h[ 14=1 ] w[ 1=1 ] " + kAbc + " m[ ]";

TEST(HostileLogTest, SettledChoices) {
  const std::string x30(30, 'x');
  const struct {
    const char* name;
    std::string log;
    std::string expected;
  } cases[] = {
      {"zero bytes in every field",
       message_line(std::string("\0\0"
                                "123",
                                5),
                    std::string("a\0b \0Taro\0", 10)) +
           time_line(std::string("9\0/05/1\0 1\0", 11)) +
           std::string("Subj: Re:\0\r\n", 12),
       "n=1 p=1 period=2042-05-218/4..2042-05-218/4 days=1 h[ ] w[ 4=1 ] "
       "{a\\x00b| \\x00Taro\\x00|1/1|2042-05-218/4} m[ ]"},
      {"bytes that are no digits in the date and hour",
       block("    5", "abc Taro", time_line("ab/cd/ef gh")),
       "n=1 p=1 period=2440-50-72/2..2440-50-72/2 days=1 h[ ] w[ 2=1 ] "
       "{abc| Taro|1/0|2440-50-72/2} m[ ]"},
      {"time line shorter than its columns",
       block("    5", "abc Taro", time_line("97/05")),
       "n=1 p=1 period=1997-05-240/5..1997-05-240/5 days=1 h[ ] w[ 5=1 ] "
       "{abc| Taro|1/0|1997-05-240/5} m[ ]"},
      {"months 0, 13, 25 and 99, days 0 and 99, hours 24 and 99",
       block("    5", "abc Taro", time_line("97/00/05 24")) +
           block("    6", "abc Taro", time_line("97/13/05 99")) +
           block("    7", "abc Taro", time_line("99/25/01 23")) +
           block("    8", "abc Taro", time_line("97/99/00 00")) +
           block("    9", "abc Taro", time_line("97/05/99 12")),
       "n=5 p=1 period=1997-00-05/0..1997-99-00/1 days=2977 h[ 0=1 12=1 23=1 ] "
       "w[ 0=1 1=3 4=1 ] {abc| Taro|5/0|1997-00-05/0} m[ ]"},
      {"message line shorter than 24 bytes",
       "Message  #    5  From\r\n" + kTime + kSubject,
       "n=1 p=1 period=" + kMay12 + ".." + kMay12 + " days=1 h[ 14=1 ] w[ 1=1 ] {||1/0|" +
           kMay12 + "} m[ ]"},
      {"ID of exactly 30 bytes, and of more",
       block("    5", x30) + block("    6", x30 + "yz Taro"),
       "n=2 p=1 period=" + kMay12 + ".." + kMay12 + " days=1 h[ 14=2 ] w[ 1=2 ] {" + x30 +
           "||2/0|" + kMay12 + "} m[ ]"},
      {"HN cut before a double-byte character",
       block("    5", "abc " + std::string(28, 'h') + "\x8E\x52"),
       "n=1 p=1 period=" + kMay12 + ".." + kMay12 + " days=1 h[ 14=1 ] w[ 1=1 ] {abc| " +
           std::string(28, 'h') + "|1/0|" + kMay12 + "} m[ ]"},
      {"message numbers -1, +1, 32768, 65537 and 99999",
       block("   -1") + block("+0001") + block("32768") + block("65537") + block("99999"),
       "n=5 p=1 period=" + kMay12 + ".." + kMay12 + " days=1 h[ 14=5 ] w[ 1=5 ] " +
           "{abc| Taro|5/0|" + kMay12 + "} m[ 2=1@" + kMay12 + " ]"},
      {"block cut short at the end of the file",
       kPlain + message_line("    6", "def") + kTime, kOnePlain},
      {"0x1A in the middle of a block",
       kPlain + message_line("    6", "def") + "\x1A" + kPlain, kOnePlain},
      {"pieces of 199 and 200 bytes on each line",
       message_line("    5", "abc " + std::string(170, 'h')) + kTime + kSubject +
           message_line("    6", "def " + std::string(171, 'h')) + kTime + kSubject +
           message_line("    7", "ghi Taro") + "Time: 97/05/13 15" +
           std::string(181, 't') + "\r\n" + kSubject + message_line("    8", "jkl Taro") +
           "Time: 97/05/14 16" + std::string(182, 't') + "\r\n" + kSubject +
           message_line("    9", "mno Taro") + kTime + "Subj: " + std::string(192, 's') +
           "\r\n" + message_line("   10", "pqr Taro") + kTime +
           "Subj: " + std::string(193, 's') + "\r\n",
       "n=4 p=4 period=" + kMay12 +
           "..1997-05-13/2 days=2 h[ 14=3 15=1 ] w[ 1=3 2=1 ] {abc| " +
           std::string(29, 'h') + "|1/0|" + kMay12 +
           "} {ghi| Taro|1/0|1997-05-13/2} {mno| " + "Taro|1/0|" + kMay12 + "} m[ ]"},
      {"CR in the middle of each line",
       "Mess\rage  #  1\r23  From:  ab\rc T\raro\r\nTi\rme: 97/0\r5/12 1\r4\r\nSu\rbj: "
       "R\re: x\r\n",
       "n=1 p=1 period=" + kMay12 + ".." + kMay12 +
           " days=1 h[ 14=1 ] w[ 1=1 ] {abc| Taro|1/1|" + kMay12 + "} m[ ]"},
  };
  for (const auto& c : cases) {
    WholeRun run(c.log);
    EXPECT_EQ(c.expected, describe(run)) << c.name;
    // The report is always whole, and the same bytes give the same report.
    EXPECT_EQ(0u, run.report.find(std::string(77, '=') + "\r\n")) << c.name;
    EXPECT_EQ(run.report.size() - 4, run.report.rfind("\r\n\r\n")) << c.name;
    EXPECT_EQ(run.report, WholeRun(c.log).report) << c.name;
  }
}

TEST(HostileLogTest, MoreThanTenThousandPostersWithMilestonesAfterTheTableIsFull) {
  std::string log;
  for (int i = 0; i < kPosterCapacity; ++i) {
    log += block(std::to_string(10001 + i), "p" + std::to_string(i) + " Taro");
  }
  log += block("  100", "late Hanako") + block("  200", "p0 Taro") +
         block("  500", "late2 X");
  WholeRun run(log);
  EXPECT_EQ(10003, run.tally.message_count);
  EXPECT_EQ(kPosterCapacity, run.table->poster_count);
  EXPECT_EQ(2, run.table->records[0].post_count);
  // The milestones of refused posters stand, with the poster's columns blank.
  const std::string may12 = "97.05.12(\x8C\x8E)";       // 月, Monday
  const std::string label100 = " 100\x93\xCB\x94\x6A";  // 100突破
  const std::string label500 = " 500\x93\xCB\x94\x6A";
  EXPECT_NE(std::string::npos,
            run.report.find(may12 + "  # " + label100 + "  " + std::string(25, ' ') +
                            "    1\x93\xFA\r\n"));
  EXPECT_NE(std::string::npos,
            run.report.find(may12 + "  # " + label500 + "  " + std::string(25, ' ') +
                            "    1\x93\xFA\r\n"));
  EXPECT_NE(std::string::npos, run.report.find("  p0       Taro"));
  // The last place has five digits and pushes its row one byte right.
  EXPECT_NE(std::string::npos, run.report.find("\r\n10000  p9999    Taro"));
  EXPECT_NE(std::string::npos, run.report.find(" : 10003 art.\r\n"));
  EXPECT_NE(std::string::npos, run.report.find(" : 10000 \x90\x6C\r\n"));  // 人
}

TEST(HostileLogTest, MoreThan32767Messages) {
  std::string log;
  for (int i = 0; i < 40000; ++i) log += kPlain;
  WholeRun run(log);
  EXPECT_EQ(40000, run.tally.message_count);
  EXPECT_NE(std::string::npos, run.report.find(" : 40000 art.\r\n"));
  EXPECT_NE(std::string::npos,
            run.report.find("   1  abc      Taro" + std::string(12, ' ') +
                            "40000 (40000/   0/  0)"));
  EXPECT_NE(std::string::npos,
            run.report.find(" 40000     0     0     0     0     0\r\n"));
  // 400 progress lines, the last for 40000.
  EXPECT_NE(std::string::npos, run.progress_bytes.find("  40000.\r\n"));
}

}  // namespace
}  // namespace bdtally
