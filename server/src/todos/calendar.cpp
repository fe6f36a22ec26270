/*
 * Converts between civil dates, their "YYYY-MM-DD" text and a day count from 1970-01-01, using
 * integer arithmetic only. Text goes through parseDay, which checks its shape and the month's
 * length before dayFromCivil, and comes back through civilFromDay in formatDay. No state is kept,
 * and the two conversions must stay inverses of each other.
 */
#include "todos/calendar.h"

#include <cstdio>

namespace velmoria::service::todos {

// Howard Hinnant's days-from-civil algorithm (proleptic Gregorian calendar).
DayNumber dayFromCivil(int year, int month, int day) {
  // Years are counted from March so that a leap day comes last: February 2025 becomes month 11 of
  // 2024.
  year -= month <= 2;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int>(doe) - 719468;
}

CivilDate civilFromDay(DayNumber z) {
  z += 719468;
  // Division truncates toward zero; the shift by 146096 makes it round down for days before the
  // first era.
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int y = static_cast<int>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {y + (m <= 2), m, d};
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  // The month must be 1 to 12, which parseDay checks before it calls.
  return kDays[month - 1];
}

std::optional<DayNumber> parseDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto digits = [&](std::size_t from, std::size_t count) -> int {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      // The -1 fails the range checks below, so a stray character refuses the whole text.
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
  if (day > daysInMonth(year, month)) return std::nullopt;
  return dayFromCivil(year, month, day);
}

std::string formatDay(DayNumber day) {
  auto c = civilFromDay(day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
  return buf;
}

int isoWeekday(DayNumber day) {
  // 1970-01-01 was a Thursday (4).
  int w = static_cast<int>((static_cast<std::int64_t>(day) + 3) % 7);
  // The remainder keeps the sign: day -4 gives -1, then 6, and returns 7, a Sunday.
  if (w < 0) w += 7;
  return w + 1;
}

}  // namespace velmoria::service::todos
