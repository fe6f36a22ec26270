// Which days a repeating todo falls on. Pure, so that the day lists, the
// range reads and the tests share one rule.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "todos/calendar.h"

namespace velmoria::service::todos {

enum class RepeatKind {
  kWeekdays,   // no repeat type or "weekly": by the chosen weekdays, none = every day
  kMonthly,    // the first day's day of the month
  kQuarterly,  // that day of the month in January, April, July and October
};

struct SeriesRule {
  RepeatKind kind = RepeatKind::kWeekdays;
  std::uint8_t weekdayMask = 0;  // bit (weekday - 1), Monday = 1; 0 = every day
  DayNumber firstDay = 0;
  std::optional<DayNumber> lastDay;  // inclusive; none = no end
};

// "weekly"/null → kWeekdays; unknown texts are refused by the caller first.
std::optional<RepeatKind> repeatKindFrom(const std::optional<std::string_view>& repeatType);
std::uint8_t weekdayMaskOf(const std::vector<int>& weekdays);
std::vector<int> weekdaysOf(std::uint8_t mask);

bool occursOn(const SeriesRule& rule, DayNumber day);
// Every occurrence in [from, to], ascending.
std::vector<DayNumber> occurrencesBetween(const SeriesRule& rule, DayNumber from, DayNumber to);

}  // namespace velmoria::service::todos
