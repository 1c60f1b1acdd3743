// The board as a whole: the message count, the period the messages span, counts
// by weekday and by hour, and the board history of milestone messages.
#pragma once

#include <cstdint>

#include "scan/calendar.h"

namespace bdtally {

inline constexpr int kWeekdays = 7;
inline constexpr int kHours = 24;
inline constexpr int kMilestoneSlots = 15;   // slots 0 and 1 are never filled
inline constexpr int kFirstMessageSlot = 2;  // message number 1

struct MilestoneSlot {
  bool filled;
  DateStamp date;
  DayNumber day_number;  // unused in the first-message slot: see earliest_day
  int poster_number;     // 0 when the poster table had no room for the poster
};

struct BoardTally {
  std::int64_t message_count;
  // The start of the period, and also the day number of the first-message slot.
  DayNumber earliest_day;
  DateStamp earliest_date;
  DayNumber latest_day;
  DateStamp latest_date;
  std::int64_t weekday_counts[kWeekdays];
  std::int64_t hour_counts[kHours];
  MilestoneSlot milestones[kMilestoneSlots];
};

void reset_tally(BoardTally& tally);
void count_message(BoardTally& tally);
/// An hour outside 0..23 has no counter and is left out of the hour counts.
void tally_hour(BoardTally& tally, int hour);
/// REQUIRES: weekday < 7.
void tally_weekday(BoardTally& tally, std::uint8_t weekday);
void update_period(BoardTally& tally, const DateStamp& stamp, DayNumber day_number);

/// The slot for message numbers 1, 100, 200, 500, 1000, 2000 .. 9000, or -1.
int milestone_slot_for(std::int32_t message_number);
/// Fills the message's milestone slot, if it has one; the one read last stands.
void record_milestone(BoardTally& tally, std::int32_t message_number,
                      const DateStamp& stamp, DayNumber day_number, int poster_number);

/// Days of the period, both ends included.
std::int32_t period_days(const BoardTally& tally);
/// On which day of the period a filled slot's message was written, from 1.
std::int32_t elapsed_days(const BoardTally& tally, int slot);

}  // namespace bdtally
