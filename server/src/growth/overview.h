// The achievements overview of one user, worked out from their use at the
// instant `now`: settles finished weeks, hands out seals and level-ups, and
// keeps the standing the percentile compares. Runs inside a write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "growth/repository.h"
#include "growth/rules.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::growth {

struct NextLevel {
  int days = 0;
  int daysLeft = 0;
  std::int64_t exp = 0;
  std::int64_t expLeft = 0;
  std::string_view name;
  bool isMax = false;
  int nextStarDays = 0;  // top level only
};

struct Overview {
  bool enabled = true;
  bool onboarded = false;
  int level = 1;
  int stars = 0;
  std::int64_t totalExp = 0;
  std::int64_t totalScore = 0;
  int lastScoreGain = 0;
  int checkinDays = 0;
  int importedDays = 0;
  int currentStreak = 0;
  const Tier* tier = &kTiers[0];
  std::optional<int> beatPercent;
  NextLevel next;
  std::vector<Badge> badges;
  DayPool todayPool;
  std::optional<LevelUp> pendingLevelUp;
};

// The pool and the calendar day turn over five minutes after midnight.
constexpr std::int64_t kDayTurnMs = 5 * 60 * 1000;
// Others count for the percentile while active within this many days.
constexpr int kStandingDays = 30;

Overview computeOverview(db::Connection& conn, std::int64_t userId, std::int64_t now);

// The growth day of `now` on the account's calendar.
DayNumber growthToday(db::Connection& conn, std::int64_t userId, std::int64_t now);

// Switches growth on or off; days while off earn nothing. Returns the new state.
void switchGrowth(db::Connection& conn, std::int64_t userId, bool enabled, std::int64_t now);

std::string_view levelName(int level);

}  // namespace velmoria::service::growth
