// Storage of the growth area: the switch and its pauses, the seals won, the
// level-ups waiting to be claimed and the settled weekly scores; and the
// reads of the user's records, todos and diary entries the rules count.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/migrations.h"
#include "growth/rules.h"

namespace velmoria::service::db {
class Connection;
}
namespace velmoria::service::records {
class ZoneClock;
}

namespace velmoria::service::growth {

std::vector<db::Migration> migrations();

struct GrowthState {
  bool enabled = true;
  bool onboarded = false;
};

// Days on which growth was off: [from, until], until open while still off.
struct Pause {
  DayNumber from = 0;
  std::optional<DayNumber> until;
};

struct Badge {
  int level = 0;
  std::int64_t unlockedAt = 0;
};

struct LevelUp {
  std::int64_t id = 0;
  int fromLevel = 0;
  int toLevel = 0;
  int toStars = 0;
  std::vector<int> crossed;
  int checkinDays = 0;
  std::int64_t totalExp = 0;
  int importedDays = 0;
};

class GrowthRepository {
 public:
  GrowthRepository(db::Connection& conn, std::int64_t userId) : conn_(conn), userId_(userId) {}

  std::optional<GrowthState> state();
  void createState(std::int64_t now);
  void setEnabled(bool enabled, std::int64_t now);
  // What the percentile compares: the user's total score and last active day.
  void saveStanding(std::int64_t totalScore, std::optional<DayNumber> lastActiveDay,
                    std::int64_t now);
  // Of the other users with growth on who were active since `activeSince`:
  // how many, and how many of them have a lower total score.
  std::pair<int, int> standing(std::int64_t totalScore, DayNumber activeSince);

  std::vector<Pause> pauses();
  void openPause(DayNumber from);
  // Ends the open pause with `until` as its last day; drops it when it never began.
  void closePause(DayNumber until);

  // The user's use per local day of `zone`.
  std::map<DayNumber, DayUse> use(const records::ZoneClock& zone);

  std::map<DayNumber, int> settledWeeks();
  // Keeps the higher of the stored and the given score of a finished week.
  void settleWeek(DayNumber monday, int score);

  std::vector<Badge> badges();
  void addBadge(int level, std::int64_t now);

  std::optional<LevelUp> pendingLevelUp();
  void addLevelUp(const LevelUp& event, std::int64_t now);
  void updateLevelUp(const LevelUp& event);
  // False when no unclaimed level-up of this user has the id.
  bool claim(std::int64_t id, std::int64_t now);

 private:
  db::Connection& conn_;
  std::int64_t userId_;
};

}  // namespace velmoria::service::growth
