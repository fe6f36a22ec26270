#include "journals/repository.h"

#include "db/database.h"
#include "journals/journal_json.h"

namespace velmoria::service::journals {

// The primary key is also the conflict target that save names, so the two must change together.
std::vector<db::Migration> migrations() {
  return {{1, R"sql(
CREATE TABLE weekly_journals (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  week_start TEXT NOT NULL,
  theme TEXT NOT NULL DEFAULT '',
  content TEXT NOT NULL DEFAULT '',
  vows TEXT NOT NULL DEFAULT '[]',
  score INTEGER,
  ai_draft TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'published')),
  fact_snapshot TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  published_at INTEGER,
  PRIMARY KEY (user_id, week_start)
);
)sql"}};
}

namespace {

// readJournal reads these by position, from week_start at 0 to published_at at 10; a change of
// order here needs the same change there.
constexpr const char* kColumns =
    "week_start, theme, content, vows, score, ai_draft, status, fact_snapshot, created_at, "
    "updated_at, published_at";

Journal readJournal(db::Statement& s) {
  Journal j;
  j.weekStart = s.text(0);
  j.theme = s.text(1);
  j.content = s.text(2);
  j.vows = vowsFromJson(s.text(3));
  j.score = s.optionalInt64(4);
  j.aiDraft = s.text(5);
  j.status = s.text(6);
  j.factSnapshotJson = s.optionalText(7);
  j.createdAt = s.int64(8);
  j.updatedAt = s.int64(9);
  j.publishedAt = s.optionalInt64(10);
  return j;
}

}  // namespace

// The primary key allows at most one match, so a single step is enough.
std::optional<Journal> JournalRepository::find(const std::string& weekStart) {
  auto s = conn_.prepare(std::string("SELECT ") + kColumns +
                         " FROM weekly_journals WHERE user_id = ? AND week_start = ?");
  s.bindAll(userId_, weekStart);
  if (!s.step()) return std::nullopt;
  auto j = readJournal(s);
  s.run();
  return j;
}

// The sort compares text, so newest first depends on week_start values whose text order is date
// order, such as 2024-12-30 before 2025-01-06.
std::vector<Journal> JournalRepository::all() {
  auto s = conn_.prepare(std::string("SELECT ") + kColumns +
                         " FROM weekly_journals WHERE user_id = ? ORDER BY week_start DESC");
  s.bindAll(userId_);
  std::vector<Journal> out;
  while (s.step())
    out.push_back(readJournal(s));
  return out;
}

// Inserts the week or overwrites it. The time given as now fills both created_at and updated_at on
// insert, but the update leaves out created_at, so the first saving time survives; the journal's
// own createdAt and updatedAt are ignored. Empty optionals overwrite too: saving without
// publishedAt clears the stored one.
void JournalRepository::save(const Journal& j, std::int64_t now) {
  auto s = conn_.prepare(
      "INSERT INTO weekly_journals (user_id, week_start, theme, content, vows, score, ai_draft, "
      "status, fact_snapshot, created_at, updated_at, published_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (user_id, week_start) DO UPDATE SET theme = excluded.theme, "
      "content = excluded.content, vows = excluded.vows, score = excluded.score, "
      "ai_draft = excluded.ai_draft, status = excluded.status, "
      "fact_snapshot = excluded.fact_snapshot, updated_at = excluded.updated_at, "
      "published_at = excluded.published_at");
  s.bindAll(userId_, j.weekStart, j.theme, j.content, vowsToJson(j.vows), j.score, j.aiDraft,
            j.status, j.factSnapshotJson, now, now, j.publishedAt);
  s.run();
}

bool JournalRepository::remove(const std::string& weekStart) {
  auto s = conn_.prepare("DELETE FROM weekly_journals WHERE user_id = ? AND week_start = ?");
  s.bindAll(userId_, weekStart);
  s.run();
  // The count belongs to the latest change on the connection, so it is read right after the
  // delete; false means there was no such week.
  return conn_.changes() > 0;
}

// The days are inclusive at both ends, while a record that starts exactly at toMs or ends exactly
// at fromMs adds nothing. Both pairs must describe the same week.
WeekFacts JournalRepository::facts(const std::string& firstDay, const std::string& lastDay,
                                   std::int64_t fromMs, std::int64_t toMs) {
  WeekFacts f;
  {
    // Records overlapping the week count with the part inside it.
    const bool postgres = conn_.dialect() == db::Dialect::Postgres;
    // Each record is clipped to the week: one running from 30 minutes before fromMs to 60 minutes
    // after it counts 60. The dialects differ only in the names of the two-value minimum and
    // maximum. Numbered parameters let each bound be used twice but bound once.
    auto s = conn_.prepare(
        postgres ? "SELECT COALESCE(SUM(LEAST(end_time, ?3) - GREATEST(start_time, ?2)), 0) "
                   "FROM records WHERE user_id = ?1 AND start_time < ?3 AND end_time > ?2"
                 : "SELECT COALESCE(SUM(MIN(end_time, ?3) - MAX(start_time, ?2)), 0) "
                   "FROM records WHERE user_id = ?1 AND start_time < ?3 AND end_time > ?2");
    s.bindAll(userId_, fromMs, toMs);
    // Milliseconds are summed before dividing, so two records of 90 seconds give 3 minutes rather
    // than 2; a leftover part of a minute is dropped.
    if (s.step()) f.recordDurationMin = s.int64(0) / 60000;
    s.run();
  }
  {
    auto s = conn_.prepare(
        "SELECT COUNT(*), COALESCE(SUM(CASE WHEN status = 'completed' THEN 1 ELSE 0 END), 0) "
        "FROM todos WHERE user_id = ? AND task_date >= ? AND task_date <= ?");
    s.bindAll(userId_, firstDay, lastDay);
    if (s.step()) {
      f.todoTotal = s.int64(0);
      f.todoCompleted = s.int64(1);
    }
    s.run();
  }
  {
    // Counting rows equals counting days as long as a user has one review per day.
    auto s = conn_.prepare(
        "SELECT COUNT(*), COALESCE(SUM(word_count), 0) FROM daily_reviews "
        "WHERE user_id = ? AND day >= ? AND day <= ?");
    s.bindAll(userId_, firstDay, lastDay);
    if (s.step()) {
      f.diaryCoverDays = s.int64(0);
      f.wordCount = s.int64(1);
    }
    s.run();
  }
  return f;
}

// Returns the days oldest first, both ends included; a day without a review row is simply absent.
std::vector<DayText> JournalRepository::writtenDays(const std::string& firstDay,
                                                    const std::string& lastDay) {
  auto s = conn_.prepare(
      "SELECT day, plain_content FROM daily_reviews WHERE user_id = ? AND day >= ? AND day <= ? "
      "ORDER BY day");
  s.bindAll(userId_, firstDay, lastDay);
  std::vector<DayText> out;
  while (s.step())
    out.push_back({s.text(0), s.text(1)});
  return out;
}

}  // namespace velmoria::service::journals
