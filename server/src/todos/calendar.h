// Calendar days as plain numbers (days since 1970-01-01), so that series
// expansion and range checks are integer arithmetic without a time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmoria::service::todos {

using DayNumber = std::int32_t;

struct CivilDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};

DayNumber dayFromCivil(int year, int month, int day);
CivilDate civilFromDay(DayNumber day);
// Strict "YYYY-MM-DD" naming a real calendar day (2025-02-29 is refused).
std::optional<DayNumber> parseDay(std::string_view text);
std::string formatDay(DayNumber day);
// 1 = Monday ... 7 = Sunday.
int isoWeekday(DayNumber day);
int daysInMonth(int year, int month);

}  // namespace velmoria::service::todos
