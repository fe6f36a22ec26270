// The time words of one clause of free Chinese text: the day (今天, 昨晚,
// 下周一, 下个月1号, 2026-11-05), the part of the day (上午, 晚上, 凌晨), clock
// times (8点, 八点半, 九点一刻, 20:30), ranges (3点到5点, 9:00-10:30) and
// lengths (两小时, 一个半小时, 40分钟, 半小时). Only what the words say is read:
// nothing is filled in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/zone_clock.h"

namespace velmoria::service::assistant {

enum class Period { None, EarlyMorning, Morning, Noon, Afternoon, Evening, Night };

// Code points [begin, end) of the clause.
struct Span {
  std::size_t begin = 0, end = 0;
};

struct TimeReading {
  std::optional<records::CivilDate> day;  // a day the words name
  int dayDirection = 0;  // -1 a day before today, +1 a day after it, 0 today or none named
  bool tonight = false;  // 今晚, 今夜: later today, as people say it of plans
  Period period = Period::None;
  // Minutes after 00:00 of the day; 1440 and more run into the next day.
  std::optional<int> startMinute;
  std::optional<int> endMinute;
  std::optional<int> durationMinutes;
  std::vector<Span> spans;  // the time words, left out of the content

  bool saysTime() const { return startMinute || durationMinutes || day || period != Period::None; }
};

TimeReading readTimeWords(std::u32string_view clause, const records::CivilDate& today);

std::u32string toU32(std::string_view utf8);
std::string toUtf8(std::u32string_view text);

// The date `minutes` after 00:00 of `day`, with the minutes left over: (day, 1500) → (day + 1, 60).
records::CivilDate dayOfMinute(const records::CivilDate& day, int minutes, int* minuteOfDay);
// "2026-11-05 09:30".
std::string wallClock(const records::CivilDate& day, int minutes);

}  // namespace velmoria::service::assistant
