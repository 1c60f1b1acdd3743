#include "stats/board_tally.h"

#include <limits>

namespace bdtally {
namespace {

// Message number of each milestone slot; 0 for the two slots never filled.
constexpr std::int32_t kMilestoneNumbers[kMilestoneSlots] = {
    0, 0, 1, 100, 200, 500, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000};

}  // namespace

void reset_tally(BoardTally& tally) {
  tally = BoardTally{};
  tally.earliest_day = std::numeric_limits<DayNumber>::max();
  tally.latest_day = 0;
}

void count_message(BoardTally& tally) { tally.message_count += 1; }

void tally_hour(BoardTally& tally, int hour) {
  if (hour >= 0 && hour < kHours) tally.hour_counts[hour] += 1;
}

void tally_weekday(BoardTally& tally, std::uint8_t weekday) {
  tally.weekday_counts[weekday] += 1;
}

void update_period(BoardTally& tally, const DateStamp& stamp, DayNumber day_number) {
  // Strict comparisons: of several messages on the same end day, the one read
  // first supplies the date.
  if (tally.latest_day < day_number) {
    tally.latest_day = day_number;
    tally.latest_date = stamp;
  }
  if (tally.earliest_day > day_number) {
    tally.earliest_day = day_number;
    tally.earliest_date = stamp;
  }
}

int milestone_slot_for(std::int32_t message_number) {
  // Nearly every message is none: only 1 to 9000 can be, 1 and round hundreds.
  if (static_cast<std::uint32_t>(message_number) - 1 >=
          kMilestoneNumbers[kMilestoneSlots - 1] ||
      (message_number != 1 && message_number % 100 != 0)) {
    return -1;
  }
  for (int slot = kFirstMessageSlot; slot < kMilestoneSlots; ++slot) {
    if (kMilestoneNumbers[slot] == message_number) return slot;
  }
  return -1;
}

void record_milestone(BoardTally& tally, std::int32_t message_number,
                      const DateStamp& stamp, DayNumber day_number, int poster_number) {
  int slot = milestone_slot_for(message_number);
  if (slot < 0) return;
  MilestoneSlot& milestone = tally.milestones[slot];
  milestone.filled = true;
  milestone.date = stamp;
  milestone.day_number = day_number;
  milestone.poster_number = poster_number;
  // The board's first message opens its history, so the period starts on its day
  // even when an earlier-dated message was read before it. Its date line still
  // shows the earliest date seen, and earlier messages read later move both.
  if (slot == kFirstMessageSlot) tally.earliest_day = day_number;
}

std::int32_t period_days(const BoardTally& tally) {
  return tally.latest_day - tally.earliest_day + 1;
}

std::int32_t elapsed_days(const BoardTally& tally, int slot) {
  DayNumber day =
      slot == kFirstMessageSlot ? tally.earliest_day : tally.milestones[slot].day_number;
  return day - tally.earliest_day + 1;
}

}  // namespace bdtally
