/*
 * Keeps at most one calendar feed row per user and finds it by owner or by token hash. Both
 * lookups share one column list and one row reader, so those two must change together. Replacing a
 * feed overwrites the row in place, which is what makes the earlier hash unfindable; the time of
 * the last read is stamped separately.
 */
#include "calendar_feed/repository.h"

namespace velmoria::service::calendar_feed {

std::vector<db::Migration> migrations() {
  return {{1, R"sql(
CREATE TABLE calendar_feeds (
  user_id INTEGER NOT NULL PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  include_records INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  last_read_at INTEGER
);
)sql"}};
}

namespace {

// The order is the one readFeed indexes by. The token hash is left out, so a Feed never carries
// it.
constexpr const char* kColumns =
    "SELECT user_id, include_records, created_at, last_read_at FROM calendar_feeds ";

Feed readFeed(db::Statement& s) {
  Feed feed;
  feed.userId = s.int64(0);
  feed.includeRecords = s.int64(1) != 0;
  feed.createdAt = s.int64(2);
  feed.lastReadAt = s.optionalInt64(3);
  return feed;
}

}  // namespace

std::optional<Feed> FeedRepository::ofUser(std::int64_t userId) {
  auto s = conn_.prepare(std::string(kColumns) + "WHERE user_id = ?");
  s.bindAll(userId);
  if (!s.step()) return std::nullopt;
  return readFeed(s);
}

std::optional<Feed> FeedRepository::byHash(std::string_view tokenHash) {
  auto s = conn_.prepare(std::string(kColumns) + "WHERE token_hash = ?");
  s.bindAll(tokenHash);
  if (!s.step()) return std::nullopt;
  return readFeed(s);
}

// last_read_at goes back to NULL because the new address has not been read yet. Only a clash on
// user_id becomes an update; a hash already held by another user still fails on the UNIQUE
// constraint.
void FeedRepository::replace(std::int64_t userId, std::string_view tokenHash, bool includeRecords,
                             std::int64_t now) {
  conn_
      .prepare(
          "INSERT INTO calendar_feeds (user_id, token_hash, include_records, created_at)"
          " VALUES (?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET"
          " token_hash = excluded.token_hash, include_records = excluded.include_records,"
          " created_at = excluded.created_at, last_read_at = NULL")
      .bindAll(userId, tokenHash, includeRecords ? 1 : 0, now)
      .run();
}

bool FeedRepository::remove(std::int64_t userId) {
  conn_.prepare("DELETE FROM calendar_feeds WHERE user_id = ?").bindAll(userId).run();
  // False when the user had no feed.
  return conn_.changes() > 0;
}

void FeedRepository::markRead(std::int64_t userId, std::int64_t now) {
  conn_.prepare("UPDATE calendar_feeds SET last_read_at = ? WHERE user_id = ?")
      .bindAll(now, userId)
      .run();
}

}  // namespace velmoria::service::calendar_feed
