/*
 * Turns daily and weekly counts into scores, levels, stars, tiers and streaks, using fixed tables
 * and no stored state. Both tables must stay sorted by rising thresholds, because the lookups keep
 * the last row that fits.
 */
#include "growth/rules.h"

#include <algorithm>

namespace velmoria::service::growth {

const std::array<Level, 8> kLevels = {{
    {1, "拾光者", 0, 0},
    {2, "守时人", 1, 10},
    {3, "节律师", 7, 120},
    {4, "深耕者", 30, 600},
    {5, "时间管理师", 100, 2200},
    {6, "时间设计师", 200, 5000},
    {7, "时间掌控者", 400, 12000},
    {8, "澜栖", 800, 30000},
}};

// Colours dark enough to carry white chip text in both themes.
const std::array<Tier, 5> kTiers = {{
    {"start", 0, "#7a6f5e"},
    {"advance", 8, "#3f7550"},
    {"excellent", 24, "#36649a"},
    {"superb", 56, "#7a4f99"},
    {"top", 120, "#a8472a"},
}};

// The items can add up to 70, so a full day is cut to the cap of 60 while each item still shows
// its own points.
DayPool dayPool(const DayUse& use) {
  DayPool pool;
  int duration = use.hours >= 6 ? 30 : use.hours >= 3 ? 20 : use.hours >= 1 ? 10 : 0;
  pool.items = {
      {"checkin", use.active() ? 5 : 0, 5},         {"duration", duration, 30},
      {"todo", std::min(use.todosDone, 4) * 5, 20}, {"review", use.review ? 10 : 0, 10},
      {"tag", use.taggedRecord ? 5 : 0, 5},
  };
  int sum = 0;
  for (const auto& item : pool.items)
    sum += item.got;
  pool.total = std::min(sum, kDailyCap);
  return pool;
}

// With 30 days and 500 experience the result is level 3, as level 4 also needs 600 experience.
int levelFor(int checkinDays, std::int64_t totalExp) {
  int level = 1;
  for (const auto& l : kLevels)
    if (checkinDays >= l.days && totalExp >= l.exp) level = l.level;
  return level;
}

int starsFor(int level, int checkinDays) {
  if (level < 8) return 0;
  // 1200 days give (1200 - 800) / 200 = 2 stars, and nextStarDays(2) then gives 1400.
  return std::max(0, (checkinDays - kLevels[7].days) / kStarDays);
}

int nextStarDays(int stars) {
  return kLevels[7].days + (stars + 1) * kStarDays;
}

// Integer division drops partial steps. A perfect week reaches 3 + 2 + 2 + 2 + 1 = 10 and is
// capped at 8.
int weekScore(const WeekUse& week) {
  int score = week.activeDays / 2;
  score += std::min(2, static_cast<int>(week.hours / 10));
  score += std::min(2, week.reviews / 3);
  score += std::min(2, week.todosDone / 10);
  if (week.activeDays >= 7) score += 1;
  return std::min(score, kWeekScoreMax);
}

const Tier& tierFor(std::int64_t totalScore) {
  const Tier* found = &kTiers[0];
  for (const auto& t : kTiers)
    if (totalScore >= t.min) found = &t;
  return *found;
}

const Tier* tierAfter(const Tier& tier) {
  // The pointer subtraction needs a reference into kTiers itself, not a copy.
  auto index = &tier - kTiers.data();
  return index + 1 < static_cast<long>(kTiers.size()) ? &kTiers[index + 1] : nullptr;
}

DayNumber weekStart(DayNumber day) {
  // 1970-01-01 was a Thursday: Monday-based weekday is (day + 3) mod 7.
  auto weekday = ((day + 3) % 7 + 7) % 7;
  // Day 0 has weekday 3, so its week starts on day -3.
  return day - weekday;
}

int currentStreak(const std::map<DayNumber, DayUse>& days, DayNumber today) {
  auto activeOn = [&](DayNumber d) {
    auto it = days.find(d);
    return it != days.end() && it->second.active();
  };
  DayNumber d = activeOn(today) ? today : today - 1;
  int run = 0;
  while (activeOn(d)) {
    ++run;
    --d;
  }
  return run;
}

}  // namespace velmoria::service::growth
