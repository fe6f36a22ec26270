#include "growth/overview.h"

#include <algorithm>

#include "accounts/time_zone.h"
#include "records/zone_clock.h"

namespace velmoria::service::growth {

namespace {

DayNumber todayIn(const records::ZoneClock& zone, std::int64_t now) {
  return records::daysFromCivil(zone.localDate(now - kDayTurnMs));
}

bool paused(const std::vector<Pause>& pauses, DayNumber day) {
  return std::any_of(pauses.begin(), pauses.end(), [day](const Pause& p) {
    return day >= p.from && (!p.until || day <= *p.until);
  });
}

NextLevel nextLevel(int level, int stars, int checkinDays, std::int64_t totalExp) {
  NextLevel next;
  if (level >= 8) {
    const auto& top = kLevels[7];
    next.isMax = true;
    next.nextStarDays = nextStarDays(stars);
    next.days = next.nextStarDays;
    next.exp = top.exp;
    next.name = top.name;
  } else {
    const auto& l = kLevels[level];  // the level after `level`
    next.days = l.days;
    next.exp = l.exp;
    next.name = l.name;
    next.expLeft = std::max<std::int64_t>(0, l.exp - totalExp);
  }
  next.daysLeft = std::max(0, next.days - checkinDays);
  return next;
}

// Seals up to `level` and the level-up that announces them. Until the user
// has met the growth system (opened its page or switched it), seals come
// without a ceremony, so that no dialog interrupts someone who never asked for
// it; so does what an account's history earned by its first overview. Later
// rises wait in one unclaimed level-up until claimed.
void awardSeals(GrowthRepository& repo, Overview& o, std::int64_t now) {
  auto badges = repo.badges();
  int held = badges.empty() ? 0 : badges.back().level;
  if (o.level > held) {
    for (int l = held + 1; l <= o.level; ++l)
      repo.addBadge(l, now);
    if (held > 0 && o.onboarded) {
      auto pending = repo.pendingLevelUp();
      LevelUp e = pending.value_or(LevelUp{0, held, 0, 0, {}, 0, 0, 0});
      e.toLevel = o.level;
      e.toStars = o.stars;
      for (int l = held + 1; l <= o.level; ++l)
        e.crossed.push_back(l);
      e.checkinDays = o.checkinDays;
      e.totalExp = o.totalExp;
      e.importedDays = o.importedDays;
      if (pending)
        repo.updateLevelUp(e);
      else
        repo.addLevelUp(e, now);
    }
    badges = repo.badges();
  }
  o.badges = std::move(badges);
  o.pendingLevelUp = repo.pendingLevelUp();
}

}  // namespace

std::string_view levelName(int level) {
  return kLevels[static_cast<std::size_t>(std::clamp(level, 1, 8) - 1)].name;
}

DayNumber growthToday(db::Connection& conn, std::int64_t userId, std::int64_t now) {
  auto zone = records::ZoneClock::of(accounts::accountTimeZone(conn, userId));
  return todayIn(*zone, now);
}

Overview computeOverview(db::Connection& conn, std::int64_t userId, std::int64_t now) {
  GrowthRepository repo(conn, userId);
  auto state = repo.state();
  if (!state) {
    repo.createState(now);
    state = GrowthState{};
  }
  Overview o;
  o.onboarded = state->onboarded;
  if (!state->enabled) {
    // Switched off: nothing is earned and nothing is shown.
    o.enabled = false;
    o.next = nextLevel(1, 0, 0, 0);
    o.todayPool = dayPool({});
    return o;
  }

  auto zone = records::ZoneClock::of(accounts::accountTimeZone(conn, userId));
  auto today = todayIn(*zone, now);
  auto pauses = repo.pauses();
  auto days = repo.use(*zone);
  std::erase_if(
      days, [&](const auto& entry) { return entry.first > today || paused(pauses, entry.first); });

  std::optional<DayNumber> lastActive;
  std::map<DayNumber, WeekUse> weeks;
  for (const auto& [day, use] : days) {
    o.totalExp += dayPool(use).total;
    auto& week = weeks[weekStart(day)];
    week.hours += use.hours;
    week.todosDone += use.todosDone;
    if (use.review) ++week.reviews;
    if (!use.active()) continue;
    ++week.activeDays;
    ++o.checkinDays;
    if (use.imported()) ++o.importedDays;
    lastActive = day;
  }
  o.currentStreak = currentStreak(days, today);
  auto todayUse = days.find(today);
  o.todayPool = dayPool(todayUse == days.end() ? DayUse{} : todayUse->second);

  // Weeks are settled once they are over (on Monday) and a settled score
  // never goes down, even when the week's records are deleted later.
  auto thisWeek = weekStart(today);
  auto settled = repo.settledWeeks();
  for (const auto& [monday, use] : weeks) {
    if (monday >= thisWeek) continue;
    int score = weekScore(use);
    auto held = settled.find(monday);
    if (score > 0 && (held == settled.end() || held->second < score)) {
      repo.settleWeek(monday, score);
      settled[monday] = score;
    }
  }
  for (const auto& [monday, score] : settled)
    o.totalScore += score;
  if (auto last = settled.find(thisWeek - 7); last != settled.end()) o.lastScoreGain = last->second;
  o.tier = &tierFor(o.totalScore);

  auto badges = repo.badges();
  int held = badges.empty() ? 0 : badges.back().level;
  o.level = std::max(levelFor(o.checkinDays, o.totalExp), held);
  o.stars = starsFor(o.level, o.checkinDays);
  o.next = nextLevel(o.level, o.stars, o.checkinDays, o.totalExp);
  awardSeals(repo, o, now);

  repo.saveStanding(o.totalScore, lastActive, now);
  auto [others, lower] = repo.standing(o.totalScore, today - kStandingDays);
  if (others > 0) o.beatPercent = lower * 100 / others;
  return o;
}

void switchGrowth(db::Connection& conn, std::int64_t userId, bool enabled, std::int64_t now) {
  GrowthRepository repo(conn, userId);
  auto state = repo.state();
  if (!state) {
    repo.createState(now);
    state = GrowthState{};
  }
  if (state->enabled != enabled) {
    auto today = growthToday(conn, userId, now);
    // The day of switching off keeps what it earns; so does the day of
    // switching on. The days between earn nothing.
    if (enabled)
      repo.closePause(today - 1);
    else
      repo.openPause(today + 1);
  }
  repo.setEnabled(enabled, now);
}

}  // namespace velmoria::service::growth
