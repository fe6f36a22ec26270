// What an area receives when the service starts: the router to add its
// routes to, a place for its schema steps, and the shared parts of the
// running service (database, data folders, log, mail).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/migrations.h"
#include "http/router.h"
#include "util/clock.h"

namespace velmoria::service {
namespace db {
class Database;
}
namespace util {
class Log;
}
namespace mail {
class Mailer;
}
namespace backup {
class Keeper;
}
}  // namespace velmoria::service

namespace velmoria::service::app {

// What the service keeps of the client's usage reports.
struct UsageSettings {
  int retentionDays = 180;    // activities and events older than this are removed
  bool productEvents = true;  // false: product events are answered and dropped
};

struct Context {
  db::Database& db;
  std::filesystem::path dataDir;
  std::filesystem::path uploadsDir;  // <data>/uploads; files are served under /uploads/
  util::Log& log;
  mail::Mailer& mailer;    // the outbox folder, or SMTP when configured
  std::string linkOrigin;  // origin of the client pages that mailed links open
  std::string serviceKey;  // see app/service_key.h; never sent or logged
  // The key of the data folder's service.key: proves to the desktop shell that
  // this service reads the same folder (on SQLite the same as serviceKey).
  std::string folderKey;
  // The store's copies (SQLite only; null otherwise).
  backup::Keeper* backups = nullptr;
  // Whether a signed-in person may put a copy back: only for a store that
  // serves this machine alone (bound to loopback), since a copy turns back
  // every account of the store.
  bool restoreAllowed = false;
  UsageSettings usage = {};
  // Release catalogue, icons and packages served under /download/; empty: none.
  std::filesystem::path downloadsDir = {};
  // The service's clock; empty: the system clock (see ServiceConfig::clock).
  std::function<std::int64_t()> clock = {};
  std::int64_t nowMs() const { return clock ? clock() : util::nowMs(); }
};

class Area {
 public:
  Area(http::Router& routes, const Context& context) : routes(routes), context(context) {}
  http::Router& routes;
  const Context& context;

  // Schema steps of one area, see db/migrations.h. Applied after every area
  // has registered and before the first request.
  void addMigrations(std::string area, std::vector<db::Migration> steps) {
    migrations_.push_back({std::move(area), std::move(steps)});
  }
  const std::vector<db::AreaMigrations>& migrations() const { return migrations_; }

 private:
  std::vector<db::AreaMigrations> migrations_;
};

// Calls every area's registerArea() in the order of the central list.
void registerAreas(Area& area);

}  // namespace velmoria::service::app
