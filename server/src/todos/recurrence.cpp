#include "todos/recurrence.h"

#include <algorithm>
#include <string_view>

namespace velmoria::service::todos {

// Null, empty and "weekly" mean the same kind; an unknown text gives nothing, so it can be told
// apart from a missing one.
std::optional<RepeatKind> repeatKindFrom(const std::optional<std::string_view>& repeatType) {
  if (!repeatType || *repeatType == "weekly" || repeatType->empty()) return RepeatKind::kWeekdays;
  if (*repeatType == "monthly") return RepeatKind::kMonthly;
  if (*repeatType == "quarterly") return RepeatKind::kQuarterly;
  return std::nullopt;
}

std::uint8_t weekdayMaskOf(const std::vector<int>& weekdays) {
  std::uint8_t mask = 0;
  // Days 1, 3 and 7 give 1 + 4 + 64 = 69. Duplicates collapse and numbers outside 1 to 7 are
  // dropped; if none remain, the mask is 0, which occursOn reads as every day.
  for (int d : weekdays) {
    if (d >= 1 && d <= 7) mask |= static_cast<std::uint8_t>(1u << (d - 1));
  }
  return mask;
}

std::vector<int> weekdaysOf(std::uint8_t mask) {
  std::vector<int> days;
  for (int d = 1; d <= 7; ++d) {
    if (mask & (1u << (d - 1))) days.push_back(d);
  }
  return days;
}

namespace {

// A series started on the 31st still comes once in a shorter month: on its
// last day, so that a month-end plan is never silently skipped.
bool sameDayOfMonth(DayNumber firstDay, const CivilDate& date) {
  int wanted = std::min(civilFromDay(firstDay).day, daysInMonth(date.year, date.month));
  return date.day == wanted;
}

}  // namespace

bool occursOn(const SeriesRule& rule, DayNumber day) {
  if (day < rule.firstDay) return false;
  if (rule.lastDay && day > *rule.lastDay) return false;
  switch (rule.kind) {
    case RepeatKind::kWeekdays:
      return rule.weekdayMask == 0 || (rule.weekdayMask & (1u << (isoWeekday(day) - 1))) != 0;
    case RepeatKind::kMonthly:
      return sameDayOfMonth(rule.firstDay, civilFromDay(day));
    case RepeatKind::kQuarterly: {
      auto date = civilFromDay(day);
      // Quarters are fixed to the calendar, not counted from the first day: a series begun on 10
      // February next comes on 10 April.
      return (date.month - 1) % 3 == 0 && sameDayOfMonth(rule.firstDay, date);
    }
  }
  return false;
}

std::vector<DayNumber> occurrencesBetween(const SeriesRule& rule, DayNumber from, DayNumber to) {
  std::vector<DayNumber> days;
  from = std::max(from, rule.firstDay);
  if (rule.lastDay) to = std::min(to, *rule.lastDay);
  if (from > to) return days;
  if (rule.kind == RepeatKind::kWeekdays) {
    for (DayNumber d = from; d <= to; ++d) {
      if (occursOn(rule, d)) days.push_back(d);
    }
    return days;
  }
  // Month rules: one candidate per month, so long ranges stay cheap.
  auto start = civilFromDay(from);
  int year = start.year, month = start.month;
  for (;;) {
    int dom = std::min(civilFromDay(rule.firstDay).day, daysInMonth(year, month));
    DayNumber candidate = dayFromCivil(year, month, dom);
    if (candidate > to) break;
    // The first candidate can precede the range: from the 20th, a series on the 5th starts too
    // early in that month. occursOn also drops the months a quarterly rule skips.
    if (candidate >= from && occursOn(rule, candidate)) days.push_back(candidate);
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return days;
}

}  // namespace velmoria::service::todos
