// The growth rules the achievements page states to its users, as pure
// functions over one user's use per local day: the daily experience pool,
// check-in days and streaks, the weekly score and its tiers, levels and stars.
// Days are numbers of days since 1970-01-01 on the account's calendar.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service::growth {

using DayNumber = std::int64_t;

// What the user did on one local day.
struct DayUse {
  double hours = 0;         // recorded time that falls on the day
  int records = 0;          // records that start on the day
  int importedRecords = 0;  // of those, brought in from other tools
  bool taggedRecord = false;
  int todosDone = 0;
  bool review = false;  // the day's diary entry exists
  bool active() const { return records > 0 || todosDone > 0 || review; }
  // Active only through imported records: history brought in, not lived here.
  bool imported() const {
    return records > 0 && importedRecords == records && todosDone == 0 && !review;
  }
};

struct PoolItem {
  std::string_view key;
  int got = 0;
  int max = 0;
};
struct DayPool {
  std::vector<PoolItem> items;
  int total = 0;  // the items' sum, at most kDailyCap
};
constexpr int kDailyCap = 60;
DayPool dayPool(const DayUse& use);

struct Level {
  int level;
  std::string_view name;
  int days;  // check-in days needed
  int exp;   // experience needed
};
extern const std::array<Level, 8> kLevels;
// Beyond the top level a star comes with every further kStarDays check-in days.
constexpr int kStarDays = 200;

// The highest level whose two gates are both met.
int levelFor(int checkinDays, std::int64_t totalExp);
int starsFor(int level, int checkinDays);
// Check-in days at which the next star comes (top level only).
int nextStarDays(int stars);

struct WeekUse {
  int activeDays = 0;
  double hours = 0;
  int reviews = 0;
  int todosDone = 0;
};
constexpr int kWeekScoreMax = 8;
int weekScore(const WeekUse& week);

struct Tier {
  std::string_view key;
  int min;
  std::string_view color;
};
extern const std::array<Tier, 5> kTiers;
const Tier& tierFor(std::int64_t totalScore);
// The tier after `tier`, or nothing at the top.
const Tier* tierAfter(const Tier& tier);

// Monday of the week of `day`.
DayNumber weekStart(DayNumber day);

// Runs of consecutive active days: the run that reaches `today`, or
// yesterday while today has no use yet (the run is still alive).
int currentStreak(const std::map<DayNumber, DayUse>& days, DayNumber today);

}  // namespace velmoria::service::growth
