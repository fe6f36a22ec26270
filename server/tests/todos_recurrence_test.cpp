// Which days a repeating todo falls on, and the day texts and instants the
// todo area reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "todos/calendar.h"
#include "todos/local_time.h"
#include "todos/recurrence.h"

namespace velmoria::service::todos {
namespace {

// Dereferences the result without a check, so the text must name a real day; a text that parseDay
// refuses would be undefined behaviour here. The tests for refused texts therefore call parseDay
// directly.
DayNumber day(const char* text) {
  return *parseDay(text);
}

// Turns day numbers back into text, so that a failed comparison prints readable dates instead of
// bare integers.
std::vector<std::string> texts(const std::vector<DayNumber>& days) {
  std::vector<std::string> out;
  for (auto d : days)
    out.push_back(formatDay(d));
  return out;
}

// One rule together with the window it is expanded over. Both `from` and `to` belong to the
// window: in the first case the 6th is the end of the window and is still expected. An empty
// `weekdays` list with kWeekdays means every day.
struct ExpansionCase {
  const char* name;
  RepeatKind kind;
  std::vector<int> weekdays;
  const char* first;
  const char* last;  // nullptr: no end
  const char* from;
  const char* to;
  std::vector<std::string> expected;
};

class SeriesExpansion : public testing::TestWithParam<ExpansionCase> {};

// Builds the rule from the texts, expands it over the window and compares the whole list, so
// order, missing days and extra days all count. The same window is then walked day by day through
// occursOn.
TEST_P(SeriesExpansion, ListsExactlyTheDaysOfTheRule) {
  const auto& c = GetParam();
  SeriesRule rule{c.kind, weekdayMaskOf(c.weekdays), day(c.first), std::nullopt};
  // Without this assignment lastDay stays nullopt, which is how a series without an end is
  // expressed.
  if (c.last) rule.lastDay = day(c.last);
  auto days = occurrencesBetween(rule, day(c.from), day(c.to));
  EXPECT_EQ(texts(days), c.expected);
  // The day test and the range walk agree on every day of the window.
  for (DayNumber d = day(c.from); d <= day(c.to); ++d) {
    bool listed = std::find(days.begin(), days.end(), d) != days.end();
    // Checks both directions: a listed day has to pass the day test, and an unlisted day has to
    // fail it. The streamed day text shows which date of the window broke the agreement.
    EXPECT_EQ(occursOn(rule, d), listed) << formatDay(d);
  }
}

// The monthly cases fix how short months are handled: the target is the first day's day of the
// month, cut to the length of each month. From 2026-01-31 that gives 02-28 and then 03-31 again,
// so the cut must not carry over from one occurrence to the next. Quarterly series fall in
// January, April, July and October whatever the first month was: a start on 2026-05-20 first
// occurs on 07-20. The last day itself still counts. The lambda at the end turns `name` into the
// test name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, SeriesExpansion,
    testing::Values(
        ExpansionCase{"daily_from_first_day",
                      RepeatKind::kWeekdays,
                      {},
                      "2026-03-04",
                      nullptr,
                      "2026-03-02",
                      "2026-03-06",
                      {"2026-03-04", "2026-03-05", "2026-03-06"}},
        ExpansionCase{"workdays_skip_the_weekend",
                      RepeatKind::kWeekdays,
                      {1, 2, 3, 4, 5},
                      "2026-03-01",
                      nullptr,
                      "2026-03-05",
                      "2026-03-10",
                      {"2026-03-05", "2026-03-06", "2026-03-09", "2026-03-10"}},
        ExpansionCase{"mid_week_start_waits_for_its_weekday",
                      RepeatKind::kWeekdays,
                      {1},
                      "2026-03-04",
                      nullptr,
                      "2026-03-01",
                      "2026-03-17",
                      {"2026-03-09", "2026-03-16"}},
        ExpansionCase{"chosen_days_mon_and_sun",
                      RepeatKind::kWeekdays,
                      {7, 1},
                      "2026-03-01",
                      nullptr,
                      "2026-03-01",
                      "2026-03-09",
                      {"2026-03-01", "2026-03-02", "2026-03-08", "2026-03-09"}},
        ExpansionCase{"ended_series_stops_on_its_last_day",
                      RepeatKind::kWeekdays,
                      {},
                      "2026-03-01",
                      "2026-03-03",
                      "2026-03-01",
                      "2026-03-10",
                      {"2026-03-01", "2026-03-02", "2026-03-03"}},
        ExpansionCase{"ended_before_window_gives_nothing",
                      RepeatKind::kWeekdays,
                      {},
                      "2026-01-01",
                      "2026-02-01",
                      "2026-03-01",
                      "2026-03-31",
                      {}},
        ExpansionCase{"monthly_31st_lands_on_each_month_end",
                      RepeatKind::kMonthly,
                      {},
                      "2026-01-31",
                      nullptr,
                      "2026-01-01",
                      "2026-05-31",
                      {"2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30", "2026-05-31"}},
        ExpansionCase{"monthly_30th_in_a_leap_february",
                      RepeatKind::kMonthly,
                      {},
                      "2027-12-30",
                      nullptr,
                      "2028-02-01",
                      "2028-03-31",
                      {"2028-02-29", "2028-03-30"}},
        ExpansionCase{"monthly_from_29_february",
                      RepeatKind::kMonthly,
                      {},
                      "2024-02-29",
                      nullptr,
                      "2024-02-01",
                      "2025-03-31",
                      {"2024-02-29", "2024-03-29", "2024-04-29", "2024-05-29", "2024-06-29",
                       "2024-07-29", "2024-08-29", "2024-09-29", "2024-10-29", "2024-11-29",
                       "2024-12-29", "2025-01-29", "2025-02-28", "2025-03-29"}},
        ExpansionCase{"quarterly_only_in_jan_apr_jul_oct",
                      RepeatKind::kQuarterly,
                      {},
                      "2026-01-15",
                      nullptr,
                      "2026-01-01",
                      "2027-01-31",
                      {"2026-01-15", "2026-04-15", "2026-07-15", "2026-10-15", "2027-01-15"}},
        ExpansionCase{"quarterly_started_mid_quarter_waits",
                      RepeatKind::kQuarterly,
                      {},
                      "2026-05-20",
                      nullptr,
                      "2026-05-01",
                      "2026-12-31",
                      {"2026-07-20", "2026-10-20"}},
        ExpansionCase{"quarterly_31st_in_april",
                      RepeatKind::kQuarterly,
                      {},
                      "2026-01-31",
                      "2026-07-31",
                      "2026-01-01",
                      "2026-12-31",
                      {"2026-01-31", "2026-04-30", "2026-07-31"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RepeatType, WeeklyAndNullMeanWeekdaysAndUnknownIsRefused) {
  EXPECT_EQ(repeatKindFrom(std::nullopt), RepeatKind::kWeekdays);
  EXPECT_EQ(repeatKindFrom(std::string_view("weekly")), RepeatKind::kWeekdays);
  EXPECT_EQ(repeatKindFrom(std::string_view("quarterly")), RepeatKind::kQuarterly);
  // An unknown word yields no kind at all instead of falling back to weekdays, unlike the missing
  // value above.
  EXPECT_FALSE(repeatKindFrom(std::string_view("yearly")));
  // The round trip through the mask drops the repeated 3, ignores 9 because it is outside 1 to 7,
  // and returns the rest in ascending order.
  EXPECT_EQ(weekdaysOf(weekdayMaskOf({7, 3, 3, 1, 9})), (std::vector<int>{1, 3, 7}));
}

TEST(DayText, RefusesDaysThatDoNotExist) {
  // The list mixes well-formed dates that are not in the calendar, such as 29 February in a common
  // year, with texts of the wrong shape, such as a month of one digit or no dashes.
  for (const char* text : {"2025-02-29", "2026-13-01", "2026-04-31", "2026-4-01", "20260401", ""}) {
    EXPECT_FALSE(parseDay(text)) << text;
  }
  // Day numbers are consecutive, so adding 1 moves to the next calendar day, here over the end of
  // a leap February.
  EXPECT_EQ(formatDay(day("2024-02-29") + 1), "2024-03-01");
  // Weekdays count from Monday as 1 to Sunday as 7, the same numbers that weekdayMaskOf takes.
  EXPECT_EQ(isoWeekday(day("2026-03-09")), 1);
  EXPECT_EQ(isoWeekday(day("2026-03-08")), 7);
}

TEST(InstantText, TextWithoutZoneIsUtcPlusEight) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> ms;
  };
  // Day numbers count from 1970-01-01, so this product is midnight UTC in milliseconds: 20521 *
  // 86,400,000 = 1,773,014,400,000. The cast comes before the multiplication because the result
  // does not fit in 32 bits.
  const std::int64_t base = static_cast<std::int64_t>(day("2026-03-09")) * 86'400'000;
  // The first four texts name the same instant: 08:00 without a zone is read at UTC+8 and gives
  // 00:00Z, and 01:30 at +01:30 gives 00:00Z too. Seconds and fractions add up to milliseconds, so
  // 5.250 s is 5250. Hour 24, a time without a date and the short offset "+8" give nullopt.
  std::vector<Case> cases = {
      {"2026-03-09T08:00", base},
      {"2026-03-09 08:00", base},
      {"2026-03-09T00:00:00.000Z", base},
      {"2026-03-09T01:30:00+01:30", base},
      {"2026-03-09T00:00:05.250Z", base + 5250},
      {"2026-03-09T24:00", std::nullopt},
      {"09:00", std::nullopt},
      {"2026-03-09T08:00+8", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseInstant(c.text), c.ms) << c.text;
}

// The zone decides the day only when the text carries its own offset: 20:00Z is 04:00 on the 10th
// in Shanghai, at UTC+8.
TEST(PlannedDay, ZonedTimeIsReadInTheAccountZone) {
  // 2026-03-09T20:00Z is already the 10th in Shanghai and still the 9th in New York.
  EXPECT_EQ(dayOfPlannedTime("2026-03-09T20:00:00.000Z", "Asia/Shanghai"), day("2026-03-10"));
  // New York is at UTC-4 on this date, so the same instant is 16:00 on the 9th.
  EXPECT_EQ(dayOfPlannedTime("2026-03-09T20:00:00.000Z", "America/New_York"), day("2026-03-09"));
  // Without a zone the first ten characters are the day, whatever the zone.
  EXPECT_EQ(dayOfPlannedTime("2026-03-09T23:30", "America/New_York"), day("2026-03-09"));
}

TEST(LocalDayBounds, DayStartsAtLocalMidnightAcrossClockChanges) {
  // New York moved to summer time on 2026-03-08 at 02:00.
  auto start = startOfLocalDay("America/New_York", day("2026-03-08"));
  // The offset has to be looked up for each midnight separately: the 8th starts at 05:00Z under
  // winter time, the 9th at 04:00Z under summer time.
  auto next = startOfLocalDay("America/New_York", day("2026-03-09"));
  // Adding a fixed 24 hours to the start would overshoot the next midnight by one hour on this
  // day.
  EXPECT_EQ(next - start, 23 * 3'600'000);
  EXPECT_EQ(localDayOf("America/New_York", start), day("2026-03-08"));
  // A local day includes its start and excludes the start of the next day, so one millisecond
  // earlier already belongs to the 7th.
  EXPECT_EQ(localDayOf("America/New_York", start - 1), day("2026-03-07"));
}

}  // namespace
}  // namespace velmoria::service::todos
