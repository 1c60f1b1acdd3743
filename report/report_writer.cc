#include "report/report_writer.h"

#include <iterator>

#include "report/texts.h"

namespace bdtally {
namespace {

// The texts are indexed by the tally's own counts: a name for every weekday it
// counts and a label for every milestone slot it fills.
static_assert(std::size(weekday_names) == kWeekdays, "a name for every weekday");
static_assert(std::size(milestone_labels) == kMilestoneSlots,
              "a label for every milestone slot");

constexpr std::string_view kRuleOfEquals =
    "=============================================================================";
constexpr std::string_view kRuleOfHyphens =
    "-----------------------------------------------------------------------------";
// In place of a date when no message was accepted and the period has no end.
constexpr std::string_view kNoDate = "--.--.--(--)";

// Field widths of the ranking row,
// "%4d  %-8s%-17s%4d (%4d/%4d/%3.0f) %02d.%02d.%02d(%s)%5ld %7.3f".
constexpr int kPlaceWidth = 4;
constexpr int kIdWidth = 8;
constexpr int kHandleWidth = 17;
constexpr int kCountWidth = 4;
constexpr int kShareWidth = 3;
constexpr int kDaysWidth = 5;
constexpr int kPerDayWidth = 7;
constexpr int kPerDayDecimals = 3;
// Summary.
constexpr int kAverageWidth = 9;
constexpr int kAverageDecimals = 4;
// Breakdown.
constexpr int kTallyWidth = 6;

void put_text(TextOut& out, const SjisText& text) { put(out, text.bytes); }

void put_line(TextOut& out, std::string_view bytes) {
  put(out, bytes);
  put_line_end(out);
}

// "%02d.%02d.%02d(%s)": two-digit year, month, day and the weekday's name.
void put_date(TextOut& out, const DateStamp& date) {
  put_int_zero_filled(out, date.year % 100, 2);
  put(out, ".");
  put_int_zero_filled(out, date.month, 2);
  put(out, ".");
  put_int_zero_filled(out, date.day, 2);
  put(out, "(");
  put_text(out, weekday_names[date.weekday]);
  put(out, ")");
}

void write_summary(const PosterTable& table, const BoardTally& tally, TextOut& out) {
  const SummaryFigures figures = summary_figures(tally);

  put_line(out, kRuleOfEquals);
  put_text(out, kMessageCountLabel);
  put_int(out, tally.message_count, 4);
  put_text(out, kArticlesUnit);
  put_line_end(out);
  put_text(out, kPosterCountLabel);
  put_int(out, table.poster_count, 4);
  put_text(out, kPersonsUnit);
  put_line_end(out);
  put_line_end(out);
  put_text(out, kFirstDayLabel);
  if (figures.has_period)
    put_date(out, tally.earliest_date);
  else
    put(out, kNoDate);
  put_line_end(out);
  put_text(out, kLastDayLabel);
  if (figures.has_period)
    put_date(out, tally.latest_date);
  else
    put(out, kNoDate);
  put_line_end(out);
  put_line_end(out);
  put_text(out, kPeriodLabel);
  put_int(out, figures.period_days, 5);
  put_text(out, kDaysUnit);
  put_line_end(out);
  put_text(out, kAverageLabel);
  put_fixed(out, figures.messages_per_day, kAverageWidth, kAverageDecimals);
  put_text(out, kArticlesUnit);
  put_line_end(out);
}

void write_ranking_row(int place, const PosterRecord& poster, DayNumber latest_day,
                       TextOut& out) {
  const RankingFigures figures = ranking_figures(poster, latest_day);
  put_int(out, place, kPlaceWidth);
  put(out, "  ");
  put_text_left(out, poster.ID.view(), kIdWidth);
  put_text_left(out, poster.HN.view(), kHandleWidth);
  put_int(out, poster.post_count, kCountWidth);
  put(out, " (");
  put_int(out, figures.new_post_count, kCountWidth);
  put(out, "/");
  put_int(out, poster.reply_count, kCountWidth);
  put(out, "/");
  put_fixed(out, figures.reply_share, kShareWidth, 0);
  put(out, ") ");
  put_date(out, poster.first_post_date);
  put_int(out, figures.poster_elapsed_days, kDaysWidth);
  put(out, " ");
  put_fixed(out, figures.posts_per_day, kPerDayWidth, kPerDayDecimals);
  put_line_end(out);
}

void write_ranking(const PosterTable& table, const BoardTally& tally,
                   const RankOrder& order, TextOut& out) {
  put_line_end(out);
  put_text(out, kRankingHeading);
  put_line_end(out);
  put_line(out, kRuleOfHyphens);
  // The records come in the ranking's order, which is no order in memory: each
  // is asked for some rows ahead, both its lines, so that it is at hand.
  constexpr int kRowsAhead = 8;
  for (int place = 1; place <= table.poster_count; ++place) {
    if (place + kRowsAhead <= table.poster_count) {
      const PosterRecord& ahead = table.records[order.entries[place + kRowsAhead - 1]];
      __builtin_prefetch(&ahead);
      __builtin_prefetch(&ahead.HN);
    }
    write_ranking_row(place, table.records[order.entries[place - 1]], tally.latest_day,
                      out);
  }
}

// Each row of counts begins with the blank that ends its heading, and the next
// line end ends it. A count fills its six bytes; one of six digits or more gets
// a blank before it all the same, so that it never runs into the count before.
void write_counts(const std::int64_t* counts, int n, TextOut& out) {
  constexpr std::int64_t kFillsItsField = 100000;
  put(out, " ");
  for (int i = 0; i < n; ++i) {
    if (counts[i] < kFillsItsField) {
      put_int(out, counts[i], kTallyWidth);
    } else {
      put(out, " ");
      put_int(out, counts[i], 0);
    }
  }
}

void write_breakdown(const BoardTally& tally, TextOut& out) {
  constexpr int kHalfDay = kHours / 2;
  put_line_end(out);
  put_text(out, kBreakdownTitle);
  put_line_end(out);
  put_text(out, kWeekdayHeading);
  put_line_end(out);
  write_counts(tally.weekday_counts, kWeekdays, out);
  put_line_end(out);
  put_line_end(out);
  put_text(out, kMorningHeading);
  put_line_end(out);
  write_counts(tally.hour_counts, kHalfDay, out);
  put_line_end(out);
  put_line_end(out);
  put_text(out, kAfternoonHeading);
  put_line_end(out);
  write_counts(tally.hour_counts + kHalfDay, kHalfDay, out);
}

void write_history(const PosterTable& table, const BoardTally& tally, TextOut& out) {
  put_line_end(out);
  put_line_end(out);
  put_text(out, kHistoryTitle);
  put_line_end(out);
  put_line_end(out);
  for (int slot = kFirstMessageSlot; slot < kMilestoneSlots; ++slot) {
    const MilestoneSlot& milestone = tally.milestones[slot];
    if (!milestone.filled) continue;
    // A milestone whose poster found no room in the full table still happened:
    // its line stands, with the poster's columns left blank.
    std::string_view id;
    std::string_view hn;
    if (milestone.poster_number > 0) {
      const PosterRecord& poster = table.records[milestone.poster_number - 1];
      id = poster.ID.view();
      hn = poster.HN.view();
    }
    put_date(out, milestone.date);
    if (slot == kFirstMessageSlot) {
      put_text(out, kFirstMessageMark);
      put_text_left(out, id, kIdWidth);
      put_text_left(out, hn, kHandleWidth);
      put_text(out, kFirstMessageDay);
    } else {
      put_text(out, kMilestoneMark);
      put_text(out, milestone_labels[slot]);
      put(out, "  ");
      put_text_left(out, id, kIdWidth);
      put_text_left(out, hn, kHandleWidth);
      put_int(out, elapsed_days(tally, slot), kDaysWidth);
      put_text(out, kDayUnit);
    }
    put_line_end(out);
  }
}

void write_banner(TextOut& out) {
  put_line_end(out);
  put_line_end(out);
  put_text(out, kBannerTitle);
  put_line_end(out);
  write_notice_line(out);
  put_line_end(out);
}

}  // namespace

RankingFigures ranking_figures(const PosterRecord& poster, DayNumber latest_day) {
  RankingFigures figures;
  figures.new_post_count = poster.post_count - poster.reply_count;
  // The share is held in single precision before it is printed: the digit
  // printed can depend on it.
  figures.reply_share =
      static_cast<float>(static_cast<double>(poster.reply_count) /
                         static_cast<double>(poster.post_count) * 100.0);
  figures.poster_elapsed_days = latest_day - poster.first_post_day + 1;
  figures.posts_per_day = static_cast<double>(poster.post_count) /
                          static_cast<double>(figures.poster_elapsed_days);
  return figures;
}

SummaryFigures summary_figures(const BoardTally& tally) {
  SummaryFigures figures;
  figures.has_period = tally.message_count > 0;
  figures.period_days = figures.has_period ? period_days(tally) : 0;
  figures.messages_per_day =
      figures.has_period ? static_cast<double>(tally.message_count) / figures.period_days
                         : 0.0;
  return figures;
}

void put_reply_share(TextOut& out, float reply_share) {
  put_fixed(out, reply_share, 0, 0);
}

void put_posts_per_day(TextOut& out, double posts_per_day) {
  put_fixed(out, posts_per_day, 0, kPerDayDecimals);
}

void put_messages_per_day(TextOut& out, double messages_per_day) {
  put_fixed(out, messages_per_day, 0, kAverageDecimals);
}

void write_notice_line(TextOut& out) {
  put_text(out, kNoticeLine);
  put_line_end(out);
}

void write_report(const PosterTable& table, const BoardTally& tally,
                  const RankOrder& order, TextOut& out) {
  write_summary(table, tally, out);
  write_ranking(table, tally, order, out);
  write_breakdown(tally, out);
  write_history(table, tally, out);
  write_banner(out);
}

}  // namespace bdtally
