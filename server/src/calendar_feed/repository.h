// The calendar feed's one row per user: the SHA-256 of its secret address,
// never the secret itself, and what the feed holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "db/migrations.h"

namespace velmoria::service::calendar_feed {

std::vector<db::Migration> migrations();

struct Feed {
  std::int64_t userId = 0;
  bool includeRecords = false;
  std::int64_t createdAt = 0;
  std::optional<std::int64_t> lastReadAt;
};

class FeedRepository {
 public:
  explicit FeedRepository(db::Connection& conn) : conn_(conn) {}
  std::optional<Feed> ofUser(std::int64_t userId);
  std::optional<Feed> byHash(std::string_view tokenHash);
  // A new secret for the user; the old address stops working.
  void replace(std::int64_t userId, std::string_view tokenHash, bool includeRecords,
               std::int64_t now);
  bool remove(std::int64_t userId);
  void markRead(std::int64_t userId, std::int64_t now);

 private:
  db::Connection& conn_;
};

}  // namespace velmoria::service::calendar_feed
