// What the client reports about its own use: the activity log of signed-in
// users and anonymous product events. Both are bounded: rows older than the
// retention period are removed, and each client may send only so much per
// minute (counted in rows, so that every instance of the service sees the
// same counts).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/migrations.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::usage {

struct Activity {
  std::string type;
  std::string detailJson;  // an object, personal fields already removed
};

struct ProductEvent {
  std::string eventId;
  std::string eventName;
  std::string visitorId;
  std::string sessionId;
  std::string contextJson;
  std::string propertiesJson;
};

std::vector<db::Migration> migrations();

class UsageRepository {
 public:
  explicit UsageRepository(db::Connection& conn) : conn_(conn) {}

  void addActivity(std::int64_t userId, const Activity& activity, std::int64_t nowMs);
  // Events whose id was stored before are skipped; returns how many were new.
  int addEvents(const std::vector<ProductEvent>& events, bool identified, std::int64_t nowMs);
  // Counts one more request of `subject` in the current minute and returns the
  // count so far in it.
  std::int64_t countRequest(const std::string& subject, std::int64_t nowMs);
  // Removes activities and events received before `cutoffMs`, and old counters.
  void prune(std::int64_t cutoffMs, std::int64_t nowMs);

 private:
  db::Connection& conn_;
};

constexpr std::int64_t kRateWindowMs = 60'000;

}  // namespace velmoria::service::usage
