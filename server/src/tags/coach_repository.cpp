/*
 * Keeps one row per finished analysis in tag_coach_reports and reads rows back through statements
 * bound to a user id. add() returns the id the insert produced, find() later takes that id
 * together with the user, so the id of another user's report yields nothing. latest() leaves the
 * analysis text empty, which keeps a listing light; the full text comes from find().
 */
#include "tags/coach_repository.h"

#include "db/database.h"
#include "tags/routes_internal.h"

namespace velmoria::service::tags {

std::vector<db::Migration> migrations() {
  return {
      {1, R"sql(
CREATE TABLE tag_coach_reports (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  health_score INTEGER NOT NULL,
  analysis TEXT NOT NULL
);
CREATE INDEX tag_coach_reports_user ON tag_coach_reports(user_id, created_at);
)sql"},
  };
}

std::int64_t CoachReportRepository::add(std::int64_t userId, int healthScore, const std::string& analysis,
                                        std::int64_t now) {
  auto s = conn_.prepare(
      "INSERT INTO tag_coach_reports (user_id, created_at, health_score, analysis) VALUES (?, ?, ?, ?)"
      " RETURNING id");
  s.bindAll(userId, now, healthScore, analysis);
  return s.returnedId();
}

std::vector<CoachReport> CoachReportRepository::latest(std::int64_t userId, int limit) {
  // The id breaks ties between reports saved in the same millisecond. The index on user and time
  // serves both the filter and the main sort.
  auto s = conn_.prepare(
      "SELECT id, created_at, health_score FROM tag_coach_reports WHERE user_id = ? "
      "ORDER BY created_at DESC, id DESC LIMIT ?");
  s.bindAll(userId, limit);
  std::vector<CoachReport> out;
  while (s.step()) out.push_back({s.int64(0), s.int64(1), static_cast<int>(s.int64(2)), {}});
  return out;
}

std::optional<CoachReport> CoachReportRepository::find(std::int64_t userId, std::int64_t id) {
  auto s = conn_.prepare(
      "SELECT id, created_at, health_score, analysis FROM tag_coach_reports WHERE id = ? AND user_id = ?");
  s.bindAll(id, userId);
  if (!s.step()) return std::nullopt;
  return CoachReport{s.int64(0), s.int64(1), static_cast<int>(s.int64(2)), s.text(3)};
}

}  // namespace velmoria::service::tags
