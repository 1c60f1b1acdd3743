// Every Shift_JIS text the program writes, in one place, each as its bytes and
// beside them its readable form. Line ends are not part of the texts.
#pragma once

#include <string_view>

namespace bdtally {

struct SjisText {
  std::string_view bytes;     // Shift_JIS, as written
  std::string_view readable;  // the same text in UTF-8, for the reader
};

inline constexpr int kWeekdayNames = 7;
inline constexpr int kMilestoneLabels = 15;

// Usage text, first line; the banner repeats it.
inline constexpr SjisText kToolTitle = {
    "\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8F\x57\x8C\x76\x83\x63\x81\x5B\x83\x8B "
    "bdtally.exe for ZELNA version 0.5",
    "書き込み集計ツール bdtally.exe for ZELNA version 0.5"};

// Usage text and banner, second line: the notice.
inline constexpr SjisText kNoticeLine = {
    "        \x81\x40\x81\x40 "
    "\x83\x7B\x81\x5B\x83\x68\x82\xCC\x83\x8D\x83\x4F\x82\xA9\x82\xE7\x8F\x91\x82\xAB\x8D"
    "\x9E\x82\xDD\x82\xF0\x8F\x57\x8C\x76\x82\xB5\x82\xDC\x82\xB7",
    "        　　 ボードのログから書き込みを集計します"};
inline constexpr SjisText kUsageLine = {
    " usage : bdtally [\x93\xFC\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B(.LOG)]",
    " usage : bdtally [入力ファイル(.LOG)]"};

// Progress on standard error.
inline constexpr SjisText kScanning = {"\x8F\x57\x8C\x76\x92\x86.", "集計中."};
inline constexpr SjisText kWriting = {"\x8F\x6F\x97\xCD\x92\x86.", "出力中."};

// Summary labels, each filled to 14 bytes before its colon.
inline constexpr SjisText kMessageCountLabel = {
    "\x91\x8D\x8F\x91\x8D\x9E\x82\xDD\x90\x94    : ", "総書込み数    : "};
inline constexpr SjisText kPosterCountLabel = {
    "\x91\x8D\x8F\x91\x8D\x9E\x82\xDD\x90\x6C\x90\x94  : ", "総書込み人数  : "};
inline constexpr SjisText kFirstDayLabel = {
    "\x8F\x57\x8C\x76\x8A\x4A\x8E\x6E\x93\xFA    : ", "集計開始日    : "};
inline constexpr SjisText kLastDayLabel = {
    "\x8F\x57\x8C\x76\x92\xF7\x90\xD8\x93\xFA    : ", "集計締切日    : "};
inline constexpr SjisText kPeriodLabel = {"\x8C\x6F\x89\xDF\x93\xFA\x90\x94      :",
                                          "経過日数      :"};
inline constexpr SjisText kAverageLabel = {"\x82\x50\x93\xFA\x95\xBD\x8B\xCF      : ",
                                           "１日平均      : "};
inline constexpr SjisText kArticlesUnit = {" art.", " art."};
inline constexpr SjisText kPersonsUnit = {" \x90\x6C", " 人"};
inline constexpr SjisText kDaysUnit = {" \x93\xFA", " 日"};

// Ranking table.
inline constexpr SjisText kRankingHeading = {
    " No.  ID       HN          \x91\x8D\x8F\x91\x8D\x9E\x90\x94 ( New/ Res/ R%) "
    "\x8F\x89\x8F\x91\x82\xAB   \x8C\x6F\x89\xDF\x93\xFA\x90\x94 "
    "1\x93\xFA\x95\xBD\x8B\xCF",
    " No.  ID       HN          総書込数 ( New/ Res/ R%) 初書き   経過日数 1日平均"};

// Breakdown by weekday and hour.
inline constexpr SjisText kBreakdownTitle = {
    "\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x93\xE0\x96\xF3  :", "書き込み内訳  :"};
inline constexpr SjisText kWeekdayHeading = {
    "\x81\x40\x81\x40 "
    "\x93\xFA\x81\x40\x81\x40\x8C\x8E\x81\x40\x81\x40\x89\xCE\x81\x40\x81\x40\x90\x85\x81"
    "\x40\x81\x40\x96\xD8\x81\x40\x81\x40\x8B\xE0\x81\x40\x81\x40\x93\x79",
    "　　 日　　月　　火　　水　　木　　金　　土"};
inline constexpr SjisText kMorningHeading = {
    "    0\x8E\x9E\x81\x40 1\x8E\x9E\x81\x40 2\x8E\x9E\x81\x40 3\x8E\x9E\x81\x40 "
    "4\x8E\x9E\x81\x40 5\x8E\x9E\x81\x40 6\x8E\x9E\x81\x40 7\x8E\x9E\x81\x40 "
    "8\x8E\x9E\x81\x40 9\x8E\x9E\x81\x40"
    "10\x8E\x9E\x81\x40"
    "11\x8E\x9E",
    "    0時　 1時　 2時　 3時　 4時　 5時　 6時　 7時　 8時　 9時　10時　11時"};
inline constexpr SjisText kAfternoonHeading = {
    "   12\x8E\x9E\x81\x40"
    "13\x8E\x9E\x81\x40"
    "14\x8E\x9E\x81\x40"
    "15\x8E\x9E\x81\x40"
    "16\x8E\x9E\x81\x40"
    "17\x8E\x9E\x81\x40"
    "18\x8E\x9E\x81\x40"
    "19\x8E\x9E\x81\x40"
    "20\x8E\x9E\x81\x40"
    "21\x8E\x9E\x81\x40"
    "22\x8E\x9E\x81\x40"
    "23\x8E\x9E",
    "   12時　13時　14時　15時　16時　17時　18時　19時　20時　21時　22時　23時"};

// Board history.
inline constexpr SjisText kHistoryTitle = {
    "\t\t\t\x81\x60\x81\x60\x81\x60\x81\x40\x83\x7B\x81\x5B\x83\x68\x82\xCC\x97\xF0\x8E"
    "\x6A\x81\x40\x81\x60\x81\x60\x81\x60",
    "\t\t\t～～～　ボードの歴史　～～～"};
inline constexpr SjisText kFirstMessageMark = {"  #   \x8F\x89\x8F\x91\x82\xAB  ",
                                               "  #   初書き  "};
inline constexpr SjisText kFirstMessageDay = {"    1\x93\xFA", "    1日"};
inline constexpr SjisText kMilestoneMark = {"  # ", "  # "};
inline constexpr SjisText kDayUnit = {"\x93\xFA", "日"};

// Closing banner; its second line is kNoticeLine.
inline constexpr SjisText kBannerTitle = {
    "count tool : "
    "\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8F\x57\x8C\x76\x83\x63\x81\x5B\x83\x8B "
    "bdtally.exe for ZELNA version 0.5",
    "count tool : 書き込み集計ツール bdtally.exe for ZELNA version 0.5"};

// Weekday names, index 0 = Sunday.
inline constexpr SjisText weekday_names[kWeekdayNames] = {
    {"\x93\xFA", "日"}, {"\x8C\x8E", "月"}, {"\x89\xCE", "火"}, {"\x90\x85", "水"},
    {"\x96\xD8", "木"}, {"\x8B\xE0", "金"}, {"\x93\x79", "土"},
};

// Milestone labels by slot: the number in four bytes, then 突破. Slots 0 and 1
// are never filled, and slot 2, the first message, has a line of its own.
inline constexpr SjisText milestone_labels[kMilestoneLabels] = {
    {"", ""},
    {"", ""},
    {"", ""},
    {" 100\x93\xCB\x94\x6A", " 100突破"},
    {" 200\x93\xCB\x94\x6A", " 200突破"},
    {" 500\x93\xCB\x94\x6A", " 500突破"},
    {"1000\x93\xCB\x94\x6A", "1000突破"},
    {"2000\x93\xCB\x94\x6A", "2000突破"},
    {"3000\x93\xCB\x94\x6A", "3000突破"},
    {"4000\x93\xCB\x94\x6A", "4000突破"},
    {"5000\x93\xCB\x94\x6A", "5000突破"},
    {"6000\x93\xCB\x94\x6A", "6000突破"},
    {"7000\x93\xCB\x94\x6A", "7000突破"},
    {"8000\x93\xCB\x94\x6A", "8000突破"},
    {"9000\x93\xCB\x94\x6A", "9000突破"},
};

// The single texts above, for whoever needs to walk them all.
inline constexpr const SjisText* kAllTexts[] = {
    &kToolTitle,        &kNoticeLine,        &kUsageLine,        &kScanning,
    &kWriting,          &kMessageCountLabel, &kPosterCountLabel, &kFirstDayLabel,
    &kLastDayLabel,     &kPeriodLabel,       &kAverageLabel,     &kArticlesUnit,
    &kPersonsUnit,      &kDaysUnit,          &kRankingHeading,   &kBreakdownTitle,
    &kWeekdayHeading,   &kMorningHeading,    &kAfternoonHeading, &kHistoryTitle,
    &kFirstMessageMark, &kFirstMessageDay,   &kMilestoneMark,    &kDayUnit,
    &kBannerTitle,
};

}  // namespace bdtally
