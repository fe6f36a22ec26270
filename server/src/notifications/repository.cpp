/*
 * Stores staff announcements in one table and each member's read marks in another. Publishing adds
 * a row, and withdrawing only flags it, so the staff list still shows it while the member list and
 * marking as read pass over it. Both lists are turned into objects by one row reader, which relies
 * on their queries selecting the same columns in the same order. An announcement is unread for a
 * member as long as no mark row exists for the pair.
 */
#include "notifications/repository.h"

#include "db/database.h"

namespace velmoria::service::notifications {

std::vector<db::Migration> migrations() {
  return {{1, R"sql(
CREATE TABLE announcements (
  id INTEGER PRIMARY KEY,
  title TEXT NOT NULL,
  content TEXT NOT NULL,
  publisher_name TEXT NOT NULL,
  published_at INTEGER NOT NULL,
  withdrawn INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX announcements_published ON announcements(published_at);
CREATE TABLE announcement_reads (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  announcement_id INTEGER NOT NULL REFERENCES announcements(id) ON DELETE CASCADE,
  read_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, announcement_id)
);
)sql"}};
}

std::int64_t AnnouncementRepository::publish(const std::string& title, const std::string& content,
                                             const std::string& publisherName,
                                             std::int64_t nowMs) {
  auto s = conn_.prepare(
      "INSERT INTO announcements (title, content, publisher_name, published_at) "
      "VALUES (?, ?, ?, ?) RETURNING id");
  s.bindAll(title, content, publisherName, nowMs);
  return s.returnedId();
}

// Matches by id alone, so withdrawing an announcement a second time still returns true.
bool AnnouncementRepository::withdraw(std::int64_t id) {
  auto s = conn_.prepare("UPDATE announcements SET withdrawn = 1 WHERE id = ?");
  s.bindAll(id);
  s.run();
  return conn_.changes() > 0;
}

namespace {

// Reads by position: both list queries must supply these seven columns in this order, the last
// being the read flag.
Announcement readRow(db::Statement& s) {
  Announcement a;
  a.id = s.int64(0);
  a.title = s.text(1);
  a.content = s.text(2);
  a.publisherName = s.text(3);
  a.publishedAtMs = s.int64(4);
  a.withdrawn = s.int64(5) != 0;
  a.isRead = s.int64(6) != 0;
  return a;
}

}  // namespace

std::vector<Announcement> AnnouncementRepository::all() {
  // No particular member is reading here, so a constant 0 fills the read flag's column.
  auto s = conn_.prepare(
      "SELECT id, title, content, publisher_name, published_at, withdrawn, 0 FROM announcements "
      "ORDER BY published_at DESC, id DESC");
  std::vector<Announcement> out;
  while (s.step())
    out.push_back(readRow(s));
  return out;
}

std::vector<Announcement> AnnouncementRepository::listFor(std::int64_t userId) {
  // The user condition belongs in the join, not in WHERE: there it would drop the announcements
  // this member has not read. The id settles the order of equal publication times.
  auto s = conn_.prepare(
      "SELECT a.id, a.title, a.content, a.publisher_name, a.published_at, a.withdrawn, "
      "CASE WHEN r.user_id IS NULL THEN 0 ELSE 1 END "
      "FROM announcements a LEFT JOIN announcement_reads r "
      "ON r.announcement_id = a.id AND r.user_id = ? "
      "WHERE a.withdrawn = 0 ORDER BY a.published_at DESC, a.id DESC LIMIT ?");
  s.bindAll(userId, kListLimit);
  std::vector<Announcement> out;
  while (s.step())
    out.push_back(readRow(s));
  return out;
}

bool AnnouncementRepository::markRead(std::int64_t userId, std::int64_t id, std::int64_t nowMs) {
  {
    auto s = conn_.prepare("SELECT 1 FROM announcements WHERE id = ? AND withdrawn = 0");
    s.bindAll(id);
    bool found = s.step();
    s.run();
    if (!found) return false;
  }
  // The primary key over user and announcement makes a repeated mark a no-op, which keeps the
  // first read time and still returns true.
  auto s = conn_.prepare(
      "INSERT INTO announcement_reads (user_id, announcement_id, read_at) VALUES (?, ?, ?) "
      "ON CONFLICT (user_id, announcement_id) DO NOTHING");
  s.bindAll(userId, id, nowMs);
  s.run();
  return true;
}

}  // namespace velmoria::service::notifications
