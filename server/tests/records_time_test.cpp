// Calendar days of a zone and the instants clients write, checked against
// figures taken from an independent zone database reader. Years past 2037
// exercise the rule string at the end of each zoneinfo file.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "records/time_text.h"
#include "records/zone_clock.h"
#include "util/clock.h"

namespace velmoria::service::records {
namespace {

// Turns time text into epoch milliseconds and checks the calendar code against it. Expected
// instants go through this helper, whose value() throws on unreadable text and so fails the test
// at once. ZoneClock is then asked for day starts, local dates and offsets at those instants. A
// shift in the reader could move both sides of a comparison alike, so the last test anchors the
// numbers elsewhere: isoUtc is compared with gmtime_r, and parseInstant must then undo isoUtc.
std::int64_t instant(const std::string& text) { return parseInstant(text).value(); }

struct DayStart {
  std::string zone, date, firstInstant;
};

class ZoneDayStart : public ::testing::TestWithParam<DayStart> {};

// Pins the boundary from both sides: startOfDay must give the instant, that instant must fall on
// the date, and one millisecond earlier must not. The last check catches a start that is too late,
// which localDate alone would accept.
TEST_P(ZoneDayStart, IsTheFirstInstantOfThatLocalDay) {
  const auto& c = GetParam();
  CivilDate date;
  ASSERT_TRUE(parsePlainDate(c.date, &date));
  auto zone = ZoneClock::of(c.zone);
  EXPECT_EQ(zone->startOfDay(date), instant(c.firstInstant)) << c.zone << " " << c.date;
  EXPECT_EQ(zone->localDate(instant(c.firstInstant)), date);
  EXPECT_NE(zone->localDate(instant(c.firstInstant) - 1), date);
}

// The offset that counts is the one in force at midnight, not the one later that day. New York on
// 2026-03-08 is still at -5 hours at midnight, hence 05:00Z, although its clocks change that same
// night; on 2040-11-04 it is still at -4, hence 04:00Z.
INSTANTIATE_TEST_SUITE_P(
    Zones, ZoneDayStart,
    ::testing::Values(DayStart{"America/New_York", "2026-03-08", "2026-03-08T05:00:00Z"},
                      DayStart{"America/New_York", "2040-03-11", "2040-03-11T05:00:00Z"},
                      DayStart{"America/New_York", "2040-11-04", "2040-11-04T04:00:00Z"},
                      DayStart{"Europe/Berlin", "2045-10-29", "2045-10-28T22:00:00Z"},
                      DayStart{"Australia/Lord_Howe", "2041-10-06", "2041-10-05T13:30:00Z"},
                      DayStart{"Australia/Lord_Howe", "2041-04-07", "2041-04-06T13:00:00Z"},
                      // Midnight is skipped: the day begins at 01:00.
                      DayStart{"America/Santiago", "2040-09-02", "2040-09-02T04:00:00Z"},
                      DayStart{"America/Havana", "2026-03-08", "2026-03-08T05:00:00Z"},
                      DayStart{"Asia/Shanghai", "2026-01-01", "2025-12-31T16:00:00Z"}));

struct Offset {
  std::string zone, at;
  // Seconds to add to UTC to get local time, so zones west of Greenwich are negative: -14400 is
  // four hours behind.
  int seconds;
};

class ZoneOffset : public ::testing::TestWithParam<Offset> {};

TEST_P(ZoneOffset, FollowsTheZoneRulesInEveryYear) {
  const auto& c = GetParam();
  EXPECT_EQ(ZoneClock::of(c.zone)->offsetAt(instant(c.at)), c.seconds) << c.zone << " " << c.at;
}

// Summer and winter are paired because the hemispheres swap them: Santiago is at -3 hours in
// January and -4 in July. Lord Howe moves by half an hour, from 39600 (11 h) to 37800 (10.5 h), so
// a fixed one-hour shift would fail here.
INSTANTIATE_TEST_SUITE_P(Zones, ZoneOffset,
                         ::testing::Values(Offset{"America/New_York", "2040-07-01T12:00:00Z", -14400},
                                           Offset{"America/New_York", "2040-12-01T12:00:00Z", -18000},
                                           Offset{"Australia/Lord_Howe", "2041-01-01T00:00:00Z", 39600},
                                           Offset{"Australia/Lord_Howe", "2041-07-01T00:00:00Z", 37800},
                                           Offset{"Europe/Berlin", "2045-07-01T00:00:00Z", 7200},
                                           Offset{"America/Santiago", "2040-01-01T00:00:00Z", -10800},
                                           Offset{"America/Santiago", "2040-07-01T00:00:00Z", -14400},
                                           Offset{"Asia/Shanghai", "2060-07-01T00:00:00Z", 28800}));

struct Written {
  std::string text;
  std::optional<std::string> same;  // an equal instant in canonical form; nothing when unreadable
};

class WrittenInstant : public ::testing::TestWithParam<Written> {};

TEST_P(WrittenInstant, IsReadAsThisInstant) {
  const auto& c = GetParam();
  auto parsed = parseInstant(c.text);
  if (!c.same) {
    EXPECT_FALSE(parsed.has_value()) << c.text;
  } else {
    // Must stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, instant(*c.same)) << c.text;
  }
}

// Text without an offset is read as eight hours ahead of UTC, so 09:00 becomes 01:00Z. A written
// offset is subtracted: 09:00 at -0330 is 12:30Z. A fraction is a decimal part, so .5 means 500
// ms. Impossible dates, hour 24, a bare date and trailing characters are refused rather than
// adjusted.
INSTANTIATE_TEST_SUITE_P(
    Texts, WrittenInstant,
    ::testing::Values(Written{"2026-11-05 09:00:00", "2026-11-05T01:00:00Z"},
                      Written{"2026-11-05T09:00", "2026-11-05T01:00:00Z"},
                      Written{"2026-11-05T09:00:00.250+01:00", "2026-11-05T08:00:00.250Z"},
                      Written{"2026-11-05T09:00:00-0330", "2026-11-05T12:30:00Z"},
                      Written{"2026-11-05T01:00:00.5Z", "2026-11-05T01:00:00.500Z"},
                      Written{"2026-02-30T09:00:00Z", std::nullopt},
                      Written{"2026-11-05T24:00:00Z", std::nullopt},
                      Written{"2026-11-05", std::nullopt},
                      Written{"2026-11-05T09:00:00Zjunk", std::nullopt},
                      Written{"tomorrow", std::nullopt}));

TEST(RangeBound, PlainDateCoversTheWholeLocalDay) {
  auto zone = ZoneClock::of("America/New_York");
  EXPECT_EQ(parseRangeBound("2026-03-08", *zone, false), instant("2026-03-08T05:00:00Z"));
  // The upper bound is the last millisecond of the day, found from the next day's start. This day
  // has 23 hours, 05:00Z to 04:00Z, so adding 24 hours to the lower bound would overshoot.
  EXPECT_EQ(parseRangeBound("2026-03-08", *zone, true), instant("2026-03-09T04:00:00Z") - 1);
}

// Instants written in replies agree with the C library's calendar, across
// leap days, centuries, the epoch and instants before it.
TEST(WrittenUtcInstant, AgreesWithTheCalendarOfTheCLibrary) {
  // Among these are both ends of 29 February 2000, 1 March 2100 in a century year without a leap
  // day, the last millisecond of 9999 and the start of 1900.
  const std::int64_t samples[] = {0,        -1,          999,          -86'400'001,   951'782'400'000,
                                  951'868'799'999, 4'107'542'400'000, 253'402'300'799'999,
                                  -2'208'988'800'000, 1'798'761'599'500};
  for (std::int64_t ms : samples) {
    // Rounds down for negative values too, where plain division would round towards zero. For -1
    // this gives -((1 + 999) / 1000) = -1 second, leaving 999 ms, which is 23:59:59.999 on the
    // last day of 1969.
    std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    int millis = static_cast<int>(ms - seconds * 1000);
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    EXPECT_EQ(util::isoUtc(ms), expected) << ms;
  }
  // Covers roughly the years 1811 to 2128 in steps of about 43 days. The odd 17 ms in the step
  // moves the millisecond part along, so the fraction is exercised as well as the date.
  for (std::int64_t ms = -5'000'000'000'000; ms < 5'000'000'000'000; ms += 3'700'000'017) {
    EXPECT_EQ(parseInstant(util::isoUtc(ms)), ms) << ms;
  }
}

}  // namespace
}  // namespace velmoria::service::records
