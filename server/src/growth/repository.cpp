/*
 * Stores and reads one user's growth data over a borrowed connection, with the user id bound into
 * the SQL of each method; only standing looks at other users' rows. The switch and the standing
 * are updates of a single growth_state row, so createState has to run first or they change
 * nothing. use gathers the raw daily activity, while weeks, badges and level-ups hold results
 * computed elsewhere. Inserts that may repeat are settled by primary keys and conflict clauses. No
 * method opens a transaction, so a caller that needs several steps to succeed together must wrap
 * them in one.
 */
#include "growth/repository.h"

#include <algorithm>

#include "db/database.h"
#include "records/zone_clock.h"

namespace velmoria::service::growth {

// The composite primary keys on weeks and badges are what the ON CONFLICT clauses further down
// match on, so they can't be dropped without breaking those upserts. A NULL until_day marks a
// pause still open and a NULL claimed_at a level-up still waiting; the queries test for exactly
// these.
std::vector<db::Migration> migrations() {
  return {{1, R"sql(
CREATE TABLE growth_state (
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  enabled INTEGER NOT NULL DEFAULT 1,
  onboarded INTEGER NOT NULL DEFAULT 0,
  total_score INTEGER NOT NULL DEFAULT 0,
  last_active_day INTEGER,
  updated_at INTEGER NOT NULL
);
CREATE INDEX growth_state_standing ON growth_state(enabled, last_active_day);
CREATE TABLE growth_pauses (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  from_day INTEGER NOT NULL,
  until_day INTEGER
);
CREATE INDEX growth_pauses_user ON growth_pauses(user_id);
CREATE TABLE growth_weeks (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  monday INTEGER NOT NULL,
  score INTEGER NOT NULL,
  PRIMARY KEY (user_id, monday)
);
CREATE TABLE growth_badges (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  level INTEGER NOT NULL,
  unlocked_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, level)
);
CREATE TABLE growth_level_ups (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  from_level INTEGER NOT NULL,
  to_level INTEGER NOT NULL,
  to_stars INTEGER NOT NULL,
  crossed TEXT NOT NULL,
  checkin_days INTEGER NOT NULL,
  total_exp INTEGER NOT NULL,
  imported_days INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  claimed_at INTEGER
);
CREATE INDEX growth_level_ups_user ON growth_level_ups(user_id, claimed_at);
)sql"}};
}

// An empty result means the user has no row yet, which is different from a row with growth
// switched off.
std::optional<GrowthState> GrowthRepository::state() {
  auto s = conn_.prepare("SELECT enabled, onboarded FROM growth_state WHERE user_id = ?");
  s.bindAll(userId_);
  if (!s.step()) return std::nullopt;
  GrowthState st{s.int64(0) != 0, s.int64(1) != 0};
  s.run();
  return st;
}

// Names only the user and the time, so a new row takes the schema defaults: enabled, not
// onboarded, score 0 and no active day. An existing row is left as it is, which makes repeated
// calls harmless to a switch already set.
void GrowthRepository::createState(std::int64_t now) {
  auto s = conn_.prepare(
      "INSERT INTO growth_state (user_id, updated_at) VALUES (?, ?) "
      "ON CONFLICT (user_id) DO NOTHING");
  s.bindAll(userId_, now);
  s.run();
}

// Either choice, on or off, also marks the user as onboarded, and nothing here sets that back.
void GrowthRepository::setEnabled(bool enabled, std::int64_t now) {
  auto s = conn_.prepare(
      "UPDATE growth_state SET enabled = ?, onboarded = 1, updated_at = ? WHERE user_id = ?");
  s.bindAll(enabled ? 1 : 0, now, userId_);
  s.run();
}

// These stored values are what other users' standing queries read, so they are only as fresh as
// the last save. Without a last active day the user drops out of those comparisons, because NULL
// >= ? is not true in SQL.
void GrowthRepository::saveStanding(std::int64_t totalScore, std::optional<DayNumber> lastActiveDay,
                                    std::int64_t now) {
  auto s = conn_.prepare(
      "UPDATE growth_state SET total_score = ?, last_active_day = ?, updated_at = ? "
      "WHERE user_id = ?");
  s.bindAll(totalScore, lastActiveDay, now, userId_);
  s.run();
}

// Strictly lower scores count as beaten, so ties do not. With others at 5, 8 and 12 and a score of
// 8, the result is {3, 1}.
std::pair<int, int> GrowthRepository::standing(std::int64_t totalScore, DayNumber activeSince) {
  auto s = conn_.prepare(
      "SELECT COUNT(*), COALESCE(SUM(CASE WHEN total_score < ? THEN 1 ELSE 0 END), 0) "
      "FROM growth_state WHERE enabled = 1 AND user_id <> ? AND last_active_day >= ?");
  s.bindAll(totalScore, userId_, activeSince);
  // An aggregate without GROUP BY gives one row even when nobody matches, so there is no empty
  // case. SUM over no rows would be NULL, which COALESCE turns into 0.
  s.step();
  std::pair<int, int> out{static_cast<int>(s.int64(0)), static_cast<int>(s.int64(1))};
  s.run();
  return out;
}

std::vector<Pause> GrowthRepository::pauses() {
  auto s = conn_.prepare(
      "SELECT from_day, until_day FROM growth_pauses WHERE user_id = ? ORDER BY from_day");
  s.bindAll(userId_);
  std::vector<Pause> out;
  while (s.step())
    out.push_back({s.int64(0), s.optionalInt64(1)});
  return out;
}

void GrowthRepository::openPause(DayNumber from) {
  auto s =
      conn_.prepare("INSERT INTO growth_pauses (user_id, from_day, until_day) VALUES (?, ?, NULL)");
  s.bindAll(userId_, from);
  s.run();
}

// With a pause open from day 100, closing at 99 deletes it, since it would end before it starts;
// closing at 100 keeps it as a one-day pause. The delete must come first, or the update would
// store the reversed range.
void GrowthRepository::closePause(DayNumber until) {
  {
    auto s = conn_.prepare(
        "DELETE FROM growth_pauses WHERE user_id = ? AND until_day IS NULL AND from_day > ?");
    s.bindAll(userId_, until);
    s.run();
  }
  auto s = conn_.prepare(
      "UPDATE growth_pauses SET until_day = ? WHERE user_id = ? AND until_day IS NULL");
  s.bindAll(until, userId_);
  s.run();
}

// Reads the user's whole history with no date limit, in three passes that fill the same map. Days
// without any entry are absent from the result rather than present with zeros.
std::map<DayNumber, DayUse> GrowthRepository::use(const records::ZoneClock& zone) {
  std::map<DayNumber, DayUse> days;
  auto dayOf = [&](std::int64_t ms) { return records::daysFromCivil(zone.localDate(ms)); };
  {
    auto s = conn_.prepare(
        "SELECT start_time, end_time, tags, import_source FROM records WHERE user_id = ?");
    s.bindAll(userId_);
    while (s.step()) {
      auto start = s.int64(0);
      auto end = s.int64(1);
      // The record count, import and tag marks go to the day the record starts on, even when its
      // hours spread over later days. A record whose end is not after its start still counts here
      // but adds no hours.
      auto& first = days[dayOf(start)];
      ++first.records;
      if (!s.isNull(3) && !s.text(3).empty()) ++first.importedRecords;
      auto tags = s.text(2);
      // Text of two characters or fewer, such as an empty JSON array [], does not count as tagged.
      if (tags.size() > 2) first.taggedRecord = true;
      // Time is counted on the local day it falls on, split at midnight.
      for (auto at = start; at < end;) {
        auto day = dayOf(at);
        // Day boundaries come from the zone rather than from adding 24 hours, so days of 23 or 25
        // hours split correctly. The at + 1 floor forces progress, as a boundary at or before the
        // current moment would otherwise loop forever. A record from 23:30 to 01:00 gives 0.5
        // hours to the first day and 1 to the second.
        auto next = std::max(at + 1, zone.startOfDay(records::civilFromDays(day + 1)));
        auto piece = std::min(end, next) - at;
        days[day].hours += static_cast<double>(piece) / 3'600'000.0;
        at = next;
      }
    }
  }
  {
    // One-off todos carry their completion; repeating ones, each occurrence.
    auto s = conn_.prepare(
        "SELECT completed_at FROM todos WHERE user_id = ?1 AND status = 'completed' "
        "AND completed_at IS NOT NULL "
        "AND NOT EXISTS (SELECT 1 FROM todo_occurrences o WHERE o.todo_id = todos.id) "
        "UNION ALL SELECT completed_at FROM todo_occurrences WHERE user_id = ?1 "
        "AND status = 'completed' AND completed_at IS NOT NULL");
    s.bindAll(userId_);
    while (s.step())
      ++days[dayOf(s.int64(0))].todosDone;
  }
  {
    auto s = conn_.prepare("SELECT day FROM daily_reviews WHERE user_id = ?");
    s.bindAll(userId_);
    while (s.step()) {
      // Review days are stored as plain dates, so they skip the zone conversion; text that fails
      // to parse is ignored.
      records::CivilDate date;
      if (records::parsePlainDate(s.text(0), &date))
        days[records::daysFromCivil(date)].review = true;
    }
  }
  return days;
}

std::map<DayNumber, int> GrowthRepository::settledWeeks() {
  auto s = conn_.prepare("SELECT monday, score FROM growth_weeks WHERE user_id = ?");
  s.bindAll(userId_);
  std::map<DayNumber, int> out;
  while (s.step())
    out[s.int64(0)] = static_cast<int>(s.int64(1));
  return out;
}

// A repeated call can raise a week's score but not lower it: 5 after 3 stores 5, and 3 after 5
// changes nothing.
void GrowthRepository::settleWeek(DayNumber monday, int score) {
  auto s = conn_.prepare(
      "INSERT INTO growth_weeks (user_id, monday, score) VALUES (?, ?, ?) "
      "ON CONFLICT (user_id, monday) DO UPDATE SET score = excluded.score "
      "WHERE excluded.score > growth_weeks.score");
  s.bindAll(userId_, monday, score);
  s.run();
}

std::vector<Badge> GrowthRepository::badges() {
  auto s = conn_.prepare(
      "SELECT level, unlocked_at FROM growth_badges WHERE user_id = ? ORDER BY level");
  s.bindAll(userId_);
  std::vector<Badge> out;
  while (s.step())
    out.push_back({static_cast<int>(s.int64(0)), s.int64(1)});
  return out;
}

// A second unlock of the same level is ignored, so the first unlock time stays.
void GrowthRepository::addBadge(int level, std::int64_t now) {
  auto s = conn_.prepare(
      "INSERT INTO growth_badges (user_id, level, unlocked_at) VALUES (?, ?, ?) "
      "ON CONFLICT (user_id, level) DO NOTHING");
  s.bindAll(userId_, level, now);
  s.run();
}

namespace {

// Joins with commas and no spaces, so {3, 4} becomes "3,4" and an empty list becomes an empty
// string.
std::string crossedText(const std::vector<int>& levels) {
  std::string out;
  for (auto l : levels) {
    if (!out.empty()) out += ',';
    out += std::to_string(l);
  }
  return out;
}

// Reverses crossedText. Any non-digit ends a number, and the any flag stops empty stretches from
// adding a false 0, so "3,,4" still gives {3, 4}.
std::vector<int> crossedLevels(const std::string& text) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (any) {
      out.push_back(value);
      value = 0;
      any = false;
    }
  }
  // The last number has no separator after it, so it is added here.
  if (any) out.push_back(value);
  return out;
}

}  // namespace

// If several level-ups are unclaimed, the one with the highest id is returned; older ones surface
// only after it is claimed.
std::optional<LevelUp> GrowthRepository::pendingLevelUp() {
  auto s = conn_.prepare(
      "SELECT id, from_level, to_level, to_stars, crossed, checkin_days, total_exp, "
      "imported_days FROM growth_level_ups WHERE user_id = ? AND claimed_at IS NULL "
      "ORDER BY id DESC LIMIT 1");
  s.bindAll(userId_);
  if (!s.step()) return std::nullopt;
  LevelUp e{s.int64(0),
            static_cast<int>(s.int64(1)),
            static_cast<int>(s.int64(2)),
            static_cast<int>(s.int64(3)),
            crossedLevels(s.text(4)),
            static_cast<int>(s.int64(5)),
            s.int64(6),
            static_cast<int>(s.int64(7))};
  s.run();
  return e;
}

// The id in e is ignored because the database assigns it, and claimed_at is left NULL so the event
// starts out pending.
void GrowthRepository::addLevelUp(const LevelUp& e, std::int64_t now) {
  auto s = conn_.prepare(
      "INSERT INTO growth_level_ups (user_id, from_level, to_level, to_stars, crossed, "
      "checkin_days, total_exp, imported_days, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  s.bindAll(userId_, e.fromLevel, e.toLevel, e.toStars, crossedText(e.crossed), e.checkinDays,
            e.totalExp, e.importedDays, now);
  s.run();
}

// Rewrites the target and snapshot of a pending event but keeps its starting level and creation
// time. Once claimed, the row no longer matches and stays frozen.
void GrowthRepository::updateLevelUp(const LevelUp& e) {
  auto s = conn_.prepare(
      "UPDATE growth_level_ups SET to_level = ?, to_stars = ?, crossed = ?, checkin_days = ?, "
      "total_exp = ?, imported_days = ? WHERE id = ? AND user_id = ? AND claimed_at IS NULL");
  s.bindAll(e.toLevel, e.toStars, crossedText(e.crossed), e.checkinDays, e.totalExp, e.importedDays,
            e.id, userId_);
  s.run();
}

// The unclaimed test and the write are one statement, so a second claim of the same id matches no
// row and returns false. The change count belongs to the latest statement, so nothing may run
// between the update and reading it.
bool GrowthRepository::claim(std::int64_t id, std::int64_t now) {
  auto s = conn_.prepare(
      "UPDATE growth_level_ups SET claimed_at = ? WHERE id = ? AND user_id = ? "
      "AND claimed_at IS NULL");
  s.bindAll(now, id, userId_);
  s.run();
  return conn_.changes() > 0;
}

}  // namespace velmoria::service::growth
