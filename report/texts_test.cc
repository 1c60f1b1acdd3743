#include "report/texts.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace bdtally {
namespace {

// The readable form put into Shift_JIS (code page 932) by the C library's own
// encoder, independent of the bytes written in texts.h.
std::string cp932_of(std::string_view utf8) {
  iconv_t convert = iconv_open("CP932", "UTF-8");
  EXPECT_NE(reinterpret_cast<iconv_t>(-1), convert);
  std::string in(utf8);
  std::string out(in.size() * 2 + 4, '\0');
  char* from = in.data();
  std::size_t from_left = in.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  std::size_t result = iconv(convert, &from, &from_left, &to, &to_left);
  iconv_close(convert);
  EXPECT_NE(static_cast<std::size_t>(-1), result) << utf8;
  out.resize(out.size() - to_left);
  return out;
}

void expect_encodes(const SjisText& text) {
  EXPECT_EQ(cp932_of(text.readable), text.bytes) << text.readable;
}

TEST(TextsTest, BytesAreTheReadableTextInShiftJis) {
  for (const SjisText* text : kAllTexts) expect_encodes(*text);
  for (const SjisText& name : weekday_names) expect_encodes(name);
  for (const SjisText& label : milestone_labels) expect_encodes(label);
}

TEST(TextsTest, CharactersWithFixedBytes) {
  EXPECT_EQ("\x81\x40", kWeekdayHeading.bytes.substr(0, 2));  // full-width space
  EXPECT_EQ("\x81\x60", kHistoryTitle.bytes.substr(3, 2));    // ～
  EXPECT_EQ("\x82\x50", kAverageLabel.bytes.substr(0, 2));    // full-width 1
  EXPECT_EQ(std::string(8, ' ') + "\x81\x40\x81\x40 ", kNoticeLine.bytes.substr(0, 13));
}

TEST(TextsTest, LabelsFillTheirColumns) {
  for (const SjisText* label : {&kMessageCountLabel, &kPosterCountLabel, &kFirstDayLabel,
                                &kLastDayLabel, &kAverageLabel}) {
    EXPECT_EQ(16u, label->bytes.size()) << label->readable;
  }
  EXPECT_EQ(15u, kPeriodLabel.bytes.size());
  EXPECT_EQ(77u, kRankingHeading.bytes.size());
  for (int slot = 3; slot < kMilestoneLabels; ++slot) {
    EXPECT_EQ(8u, milestone_labels[slot].bytes.size()) << slot;
  }
  EXPECT_EQ(8u,
            kFirstMessageMark.bytes.size() - 6);  // "  #   初書き  " less "  # " and "  "
  EXPECT_EQ("\x93\xFA", weekday_names[0].bytes);  // 日, Sunday
  EXPECT_EQ("\x93\x79", weekday_names[6].bytes);  // 土, Saturday
}

}  // namespace
}  // namespace bdtally
