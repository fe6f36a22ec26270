/*
 * Turns planned-time texts into epoch milliseconds and calendar days, taking zone rules from
 * records::ZoneClock and day arithmetic from the calendar helpers. parseInstant is the centre:
 * both the day lookups and the day shift rely on it and return nullopt when it does. carriesZone
 * decides whether a text's day comes from its instant or its written date, and in which form a
 * shifted text comes back.
 */
#include "todos/local_time.h"

#include "records/zone_clock.h"
#include "util/clock.h"

namespace velmoria::service::todos {

namespace {

int digitsAt(std::string_view text, std::size_t from, std::size_t count) {
  // Checked before the loop so that no index runs past the text; a run of digits cannot itself
  // yield -1.
  if (from + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::int64_t zoneOffsetSeconds(const std::string& zone, std::int64_t utcMs) {
  return records::ZoneClock::of(zone)->offsetAt(utcMs);
}

DayNumber localDayOf(const std::string& zone, std::int64_t utcMs) {
  auto date = records::ZoneClock::of(zone)->localDate(utcMs);
  return dayFromCivil(date.year, date.month, date.day);
}

std::int64_t startOfLocalDay(const std::string& zone, DayNumber day) {
  auto date = civilFromDay(day);
  return records::ZoneClock::of(zone)->startOfDay({date.year, date.month, date.day});
}

bool carriesZone(std::string_view text) {
  // Sixteen characters are just "YYYY-MM-DDTHH:mm", which leaves no room for a zone.
  if (text.size() <= 16) return false;
  if (text.back() == 'Z' || text.back() == 'z') return true;
  // A numeric offset after the time: "+08:00", "-0500".
  auto sign = text.find_last_of("+-");
  // The date's own hyphens sit at 4 and 7, so a sign counts only past index 10.
  return sign != std::string_view::npos && sign > 10;
}

std::optional<std::int64_t> parseInstant(std::string_view text) {
  if (text.size() < 16) return std::nullopt;
  auto day = parseDay(text.substr(0, 10));
  if (!day || (text[10] != 'T' && text[10] != ' ') || text[13] != ':') return std::nullopt;
  int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  std::size_t at = 16;
  int second = 0, millis = 0;
  if (at < text.size() && text[at] == ':') {
    second = digitsAt(text, at + 1, 2);
    if (second < 0 || second > 59) return std::nullopt;
    at += 3;
    if (at < text.size() && text[at] == '.') {
      ++at;
      int scale = 100;
      std::size_t start = at;
      // The digits weigh 100, 10, 1, then 0: ".25" gives 250 and ".1239" gives 123, the surplus
      // being accepted but dropped.
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        millis += (text[at] - '0') * scale;
        scale /= 10;
        ++at;
      }
      if (at == start) return std::nullopt;
    }
  }
  std::int64_t offsetSeconds = 8 * 3600;  // no zone: wall-clock time of UTC+08:00
  auto rest = text.substr(at);
  if (rest == "Z" || rest == "z") {
    offsetSeconds = 0;
  } else if (!rest.empty()) {
    if (rest[0] != '+' && rest[0] != '-') return std::nullopt;
    int oh = digitsAt(rest, 1, 2), om = -1;
    // Of the lengths, 6, 5 and 3 fit "+08:00", "+0800" and "+08"; with another length om stays -1
    // and the text is refused.
    if (rest.size() == 6 && rest[3] == ':') om = digitsAt(rest, 4, 2);
    if (rest.size() == 5) om = digitsAt(rest, 3, 2);
    if (rest.size() == 3) om = 0;
    if (oh < 0 || om < 0 || oh > 23 || om > 59) return std::nullopt;
    offsetSeconds = (oh * 3600 + om * 60) * (rest[0] == '-' ? -1 : 1);
  }
  // Wall-clock time minus its offset is UTC: day D at 08:30 without a zone gives D * 86400 + 30600
  // - 28800, which is 00:30 UTC.
  std::int64_t seconds =
      static_cast<std::int64_t>(*day) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
  return seconds * 1000 + millis;
}

std::optional<DayNumber> dayOfPlannedTime(std::string_view text, const std::string& zone) {
  if (carriesZone(text)) {
    auto instant = parseInstant(text);
    if (!instant) return std::nullopt;
    return localDayOf(zone, *instant);
  }
  if (text.size() < 10) return std::nullopt;
  return parseDay(text.substr(0, 10));
}

std::optional<DayNumber> localDayOfPlannedTime(std::string_view text, const std::string& zone) {
  auto instant = parseInstant(text);
  if (!instant) return std::nullopt;
  return localDayOf(zone, *instant);
}

std::optional<std::string> shiftPlannedTime(std::string_view text, int days,
                                            const std::string& zone) {
  auto instant = parseInstant(text);
  if (!instant) return std::nullopt;
  constexpr std::int64_t kDayMs = 86'400'000;
  std::int64_t wall = *instant + zoneOffsetSeconds(zone, *instant) * 1000 + days * kDayMs;
  // The offset at the new day may differ (daylight saving); settle it as a clock would.
  std::int64_t moved = wall - zoneOffsetSeconds(zone, wall) * 1000;
  // The first guess looked the offset up as if wall were UTC; these rounds look it up at the
  // guessed instant. If the offset goes from +1 h to +2 h overnight, 08:00Z moved by one day
  // becomes 07:00Z, still 09:00 on the clock.
  for (int i = 0; i < 3; ++i)
    moved = wall - zoneOffsetSeconds(zone, moved) * 1000;
  if (carriesZone(text)) return util::isoUtc(moved);
  constexpr std::int64_t kServiceOffsetMs = 8 * 3600 * 1000;
  std::string shown = util::isoUtc(moved + kServiceOffsetMs).substr(0, 16);
  // The separator and whatever followed the minutes are taken from the input, so "T" or blank and
  // any seconds survive.
  shown[10] = text[10];
  shown += text.substr(16);
  return shown;
}

}  // namespace velmoria::service::todos
