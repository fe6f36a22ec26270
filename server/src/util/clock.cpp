/*
 * Reads the system clock in milliseconds and turns such instants into UTC text by integer
 * arithmetic alone. formatIsoUtc splits the instant into days, second of day and milliseconds,
 * derives the calendar date and writes into the caller's buffer; isoUtc wraps it for callers that
 * want a string. No state is shared, so threads may call these freely.
 */
#include "util/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace velmoria::service::util {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {

// Fills from the right and pads with zeros: 7 at width 3 gives "007". No terminator is written.
void putDigits(char* at, int value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

// Written by hand: list replies format four instants per record, and the C
// library's gmtime_r takes a process-wide lock that every request thread
// would queue on.
std::size_t formatIsoUtc(std::int64_t ms, char (&out)[kIsoUtcMax]) {
  std::int64_t seconds = ms / 1000;
  int millis = static_cast<int>(ms % 1000);
  // Division truncates toward zero, so instants before 1970 need a borrow: -1 ms becomes second -1
  // and 999 ms, which is 23:59:59.999 the day before.
  if (millis < 0) {
    millis += 1000;
    --seconds;
  }
  std::int64_t days = seconds / 86400;
  auto secondOfDay = static_cast<int>(seconds % 86400);
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian, eras of 400 years).
  days += 719468;
  // Day 0 is now 1 March of year 0, which puts a leap day last in its year. 1970-01-01 gives
  // 719468: era 4, year 369 of it, day 306, and so January 1970.
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t dayOfEra = days - era * 146097;
  std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t mp = (5 * dayOfYear + 2) / 153;
  auto day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  auto month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  // Such years break the fixed 24-character layout. snprintf reports the length it wanted, hence
  // the cap.
  if (year < 0 || year > 9999) {
    int n = std::snprintf(out, sizeof out, "%lld-%02d-%02dT%02d:%02d:%02d.%03dZ",
                          static_cast<long long>(year), month, day, secondOfDay / 3600,
                          secondOfDay / 60 % 60, secondOfDay % 60, millis);
    return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof out - 1);
  }
  char* p = out;
  putDigits(p, static_cast<int>(year), 4);
  p[4] = '-';
  putDigits(p + 5, month, 2);
  p[7] = '-';
  putDigits(p + 8, day, 2);
  p[10] = 'T';
  putDigits(p + 11, secondOfDay / 3600, 2);
  p[13] = ':';
  putDigits(p + 14, secondOfDay / 60 % 60, 2);
  p[16] = ':';
  putDigits(p + 17, secondOfDay % 60, 2);
  p[19] = '.';
  putDigits(p + 20, millis, 3);
  p[23] = 'Z';
  return 24;
}

std::string isoUtc(std::int64_t ms) {
  char text[kIsoUtcMax];
  return std::string(text, formatIsoUtc(ms, text));
}

}  // namespace velmoria::service::util
