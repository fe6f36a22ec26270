/*
 * Converts timestamp text into UTC milliseconds and instants back into a local minute for display.
 * `parseInstant` reads fixed positions up to the minutes, then moves an index through the optional
 * seconds, fraction and offset, and accepts the text only if the index ends exactly at its end.
 * `parseRangeBound` tries a plain date first, which needs the zone, and hands everything else to
 * `parseInstant`.
 */
#include "records/time_text.h"

#include <cstdio>

#include "records/zone_clock.h"

namespace velmoria::service::records {

namespace {

// Checks the length itself, so callers may pass a position near or past the end. `out` is written
// only on success.
bool digits(std::string_view t, std::size_t at, std::size_t n, int* out) {
  if (at + n > t.size()) return false;
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  *out = v;
  return true;
}

}  // namespace

std::optional<std::int64_t> parseInstant(std::string_view t) {
  CivilDate date;
  if (t.size() < 16 || !parsePlainDate(t.substr(0, 10), &date)) return std::nullopt;
  if (t[10] != 'T' && t[10] != ' ') return std::nullopt;
  int hour = 0, minute = 0, second = 0, millis = 0;
  if (!digits(t, 11, 2, &hour) || t[13] != ':' || !digits(t, 14, 2, &minute)) return std::nullopt;
  std::size_t i = 16;
  if (i < t.size() && t[i] == ':') {
    if (!digits(t, i + 1, 2, &second)) return std::nullopt;
    i += 3;
    if (i < t.size() && t[i] == '.') {
      std::size_t from = ++i;
      // The scale runs 100, 10, 1, 0, so ".5" is 500 ms and digits after the third are accepted
      // but add nothing: ".1239" is 123 ms.
      int scale = 100;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        millis += (t[i] - '0') * scale;
        scale /= 10;
        ++i;
      }
      if (i == from) return std::nullopt;
    }
  }
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  int offsetSeconds = 8 * 3600;
  if (i < t.size()) {
    if (t[i] == 'Z' || t[i] == 'z') {
      offsetSeconds = 0;
      ++i;
    } else if (t[i] == '+' || t[i] == '-') {
      int sign = t[i] == '-' ? -1 : 1, oh = 0, om = 0;
      if (!digits(t, i + 1, 2, &oh)) return std::nullopt;
      std::size_t at = i + 3;
      if (at < t.size() && t[at] == ':') ++at;
      if (!digits(t, at, 2, &om) || oh > 23 || om > 59) return std::nullopt;
      offsetSeconds = sign * (oh * 3600 + om * 60);
      i = at + 2;
    } else {
      return std::nullopt;
    }
  }
  if (i != t.size()) return std::nullopt;
  std::int64_t local = daysFromCivil(date) * 86400 + hour * 3600 + minute * 60 + second;
  // An offset east of Greenwich is subtracted: 01:00 at +01:00 is 00:00 UTC.
  return (local - offsetSeconds) * 1000 + millis;
}

std::optional<std::int64_t> parseRangeBound(std::string_view text, const ZoneClock& zone, bool isEnd) {
  CivilDate date;
  if (parsePlainDate(text, &date)) {
    if (!isEnd) return zone.startOfDay(date);
    // The next day's start less 1 ms, not 24 hours added, because a clock change can shorten or
    // lengthen the day.
    return zone.startOfDay(civilFromDays(daysFromCivil(date) + 1)) - 1;
  }
  return parseInstant(text);
}

std::string formatLocalMinute(std::int64_t utcMs, const ZoneClock& zone) {
  auto local = utcMs / 1000 + zone.offsetAt(utcMs);
  // Rounds down for times before 1970: local = -1 gives day -1 and second 86399, thus 23:59. Plain
  // division would give day 0 and a negative time.
  auto days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  auto secondsOfDay = local - days * 86400;
  char text[32];
  std::snprintf(text, sizeof text, "%s %02d:%02d", formatDate(civilFromDays(days)).c_str(),
                static_cast<int>(secondsOfDay / 3600), static_cast<int>(secondsOfDay / 60 % 60));
  return text;
}

}  // namespace velmoria::service::records
