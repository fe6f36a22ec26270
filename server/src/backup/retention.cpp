/*
 * Turns file names into dated copies and decides from names alone which copies are due and which
 * must go; it touches no files and reads no clock. planFor sorts the names by kind, adds the
 * copies due today as though they existed, and lists for removal what lies past each kind's count.
 * The caller must therefore take the new copies before removing anything. Names that do not parse
 * are never listed for removal.
 */
#include "backup/retention.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace velmoria::service::backup {
namespace {

bool isDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// isDay has checked the shape, so the conversions see digits only; ok() then rejects days the
// calendar lacks, such as 2027-02-30.
std::optional<std::chrono::year_month_day> dayOf(std::string_view text) {
  if (!isDay(text)) return std::nullopt;
  int y = std::stoi(std::string(text.substr(0, 4)));
  unsigned m = std::stoul(std::string(text.substr(5, 2)));
  unsigned d = std::stoul(std::string(text.substr(8, 2)));
  std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
  if (!ymd.ok()) return std::nullopt;
  return ymd;
}

// The Monday of the ISO week holding `day`.
std::chrono::sys_days weekStart(std::chrono::year_month_day day) {
  std::chrono::sys_days days(day);
  std::chrono::weekday weekday(days);
  // c_encoding() is 0 for Sunday, so adding 6 modulo 7 counts from Monday. Sunday 2027-01-03 gives
  // 6 and leads back to 2026-12-28.
  auto sinceMonday = (weekday.c_encoding() + 6) % 7;
  return days - std::chrono::days(sinceMonday);
}

// Returns what stands between the prefix and ".db", or an empty view when either does not match or
// nothing is between. An empty view fails the callers' day and length tests.
std::string_view stripSuffix(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() + 3 || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - 3) != ".db") {
    return {};
  }
  return name.substr(prefix.size(), name.size() - prefix.size() - 3);
}

}  // namespace

std::optional<Copy> parseCopyName(std::string_view name) {
  if (auto day = stripSuffix(name, "daily-"); dayOf(day)) {
    return Copy{Kind::Daily, std::string(day), std::string(name)};
  }
  if (auto day = stripSuffix(name, "weekly-"); dayOf(day)) {
    return Copy{Kind::Weekly, std::string(day), std::string(name)};
  }
  for (auto [prefix, kind] :
       {std::pair{std::string_view("before-update-"), Kind::BeforeUpdate},
        std::pair{std::string_view("before-restore-"), Kind::BeforeRestore}}) {
    auto stamp = stripSuffix(name, prefix);
    // The 17 characters are 10 for the day, the T at index 10 and six digits. Those digits are not
    // checked as a time of day, so T999999 passes.
    if (stamp.size() != 17 || stamp[10] != 'T' || !dayOf(stamp.substr(0, 10))) continue;
    for (char c : stamp.substr(11))
      if (c < '0' || c > '9') return std::nullopt;
    return Copy{kind, std::string(stamp.substr(0, 10)), std::string(name)};
  }
  return std::nullopt;
}

std::string dailyName(std::string_view day) {
  return "daily-" + std::string(day) + ".db";
}
std::string weeklyName(std::string_view day) {
  return "weekly-" + std::string(day) + ".db";
}
std::string beforeUpdateName(std::string_view stamp) {
  return "before-update-" + std::string(stamp) + ".db";
}
std::string beforeRestoreName(std::string_view stamp) {
  return "before-restore-" + std::string(stamp) + ".db";
}

Plan planFor(std::string_view today, const std::vector<std::string>& present) {
  Plan plan;
  auto todayDay = dayOf(today);
  // Without a valid day the plan stays empty: nothing is taken and nothing removed.
  if (!todayDay) return plan;
  std::vector<Copy> daily, weekly, beforeUpdate, beforeRestore;
  for (const auto& name : present) {
    auto copy = parseCopyName(name);
    if (!copy) continue;
    (copy->kind == Kind::Daily          ? daily
     : copy->kind == Kind::Weekly       ? weekly
     : copy->kind == Kind::BeforeUpdate ? beforeUpdate
                                        : beforeRestore)
        .push_back(*copy);
  }
  plan.takeDaily =
      std::none_of(daily.begin(), daily.end(), [&](const Copy& c) { return c.day == today; });
  auto thisWeek = weekStart(*todayDay);
  plan.takeWeekly = std::none_of(weekly.begin(), weekly.end(), [&](const Copy& c) {
    return weekStart(*dayOf(c.day)) == thisWeek;
  });
  // With 7 daily copies and none for today this makes 8, so the oldest is marked for removal.
  if (plan.takeDaily) daily.push_back({Kind::Daily, std::string(today), dailyName(today)});
  if (plan.takeWeekly) weekly.push_back({Kind::Weekly, std::string(today), weeklyName(today)});

  // Newest first by name (the day, or the stamp, sorts as text); past the kept count, removed.
  auto trim = [&](std::vector<Copy>& copies, int kept) {
    std::sort(copies.begin(), copies.end(),
              [](const Copy& a, const Copy& b) { return a.name > b.name; });
    for (std::size_t i = static_cast<std::size_t>(kept); i < copies.size(); ++i)
      plan.remove.push_back(copies[i].name);
  };
  trim(daily, kDailyKept);
  trim(weekly, kWeeklyKept);
  trim(beforeUpdate, kBeforeUpdateKept);
  trim(beforeRestore, kBeforeRestoreKept);
  return plan;
}

}  // namespace velmoria::service::backup
