/*
 * Stores one check-in per user and day and reads it back. Both queries use the user id given to
 * the constructor, so a repository object reaches one user's rows only. save() opens no
 * transaction; that is left to the caller.
 */
#include "checkins/repository.h"

#include "db/database.h"
#include "util/clock.h"

namespace velmoria::service::checkins {

std::vector<db::Migration> migrations() {
  return {{1, R"sql(
CREATE TABLE home_checkins (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  day TEXT NOT NULL,
  timezone TEXT NOT NULL,
  meaning TEXT NOT NULL CHECK (meaning IN ('wake', 'checkin')),
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, day)
);
)sql"}};
}

// The conflict target is the table's primary key, so a repeated day overwrites zone, meaning and
// time in place.
void CheckInRepository::save(const CheckIn& c) {
  // ON CONFLICT ... DO UPDATE reads the same on SQLite and PostgreSQL.
  auto s = conn_.prepare(
      "INSERT INTO home_checkins (user_id, day, timezone, meaning, updated_at) VALUES (?, ?, ?, ?, "
      "?) "
      "ON CONFLICT (user_id, day) DO UPDATE SET timezone = excluded.timezone, "
      "meaning = excluded.meaning, updated_at = excluded.updated_at");
  s.bindAll(userId_, c.day, c.timezone, c.meaning, util::nowMs());
  s.run();
}

std::optional<CheckIn> CheckInRepository::find(const std::string& day) {
  auto s = conn_.prepare(
      "SELECT day, timezone, meaning FROM home_checkins WHERE user_id = ? AND day = ?");
  s.bindAll(userId_, day);
  if (!s.step()) return std::nullopt;
  CheckIn c{s.text(0), s.text(1), s.text(2)};
  // The primary key allows one row at most; this steps past it to finish the statement, after the
  // texts were copied.
  s.run();
  return c;
}

}  // namespace velmoria::service::checkins
