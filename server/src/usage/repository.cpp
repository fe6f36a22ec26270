/*
 * Stores account activities, product events and request counters, and deletes them again by age.
 * Activities are simply appended, while an event whose id is already stored is skipped, so a batch
 * can be sent twice without doubling. Requests are counted in fixed windows; `countRequest` and
 * `prune` derive the window start with the same formula and have to stay in step.
 */
#include "usage/repository.h"

#include "db/database.h"

namespace velmoria::service::usage {

// Activities go with their account through the cascade. Events hold no reference to an account, so
// they remain until `prune` reaches them.
std::vector<db::Migration> migrations() {
  return {{1, R"sql(
CREATE TABLE usage_activities (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  activity_type TEXT NOT NULL,
  detail TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX usage_activities_created ON usage_activities(created_at);
CREATE TABLE usage_product_events (
  id INTEGER PRIMARY KEY,
  event_id TEXT NOT NULL UNIQUE,
  event_name TEXT NOT NULL,
  visitor_id TEXT NOT NULL,
  session_id TEXT NOT NULL,
  identified INTEGER NOT NULL,
  context TEXT NOT NULL,
  properties TEXT NOT NULL,
  received_at INTEGER NOT NULL
);
CREATE INDEX usage_product_events_received ON usage_product_events(received_at);
CREATE TABLE usage_rate_counters (
  subject TEXT NOT NULL,
  window_start INTEGER NOT NULL,
  hits INTEGER NOT NULL,
  PRIMARY KEY (subject, window_start)
);
)sql"}};
}

void UsageRepository::addActivity(std::int64_t userId, const Activity& a, std::int64_t nowMs) {
  auto s = conn_.prepare(
      "INSERT INTO usage_activities (user_id, activity_type, detail, created_at) "
      "VALUES (?, ?, ?, ?)");
  s.bindAll(userId, a.type, a.detailJson, nowMs);
  s.run();
}

int UsageRepository::addEvents(const std::vector<ProductEvent>& events, bool identified,
                               std::int64_t nowMs) {
  int added = 0;
  for (const auto& e : events) {
    auto s = conn_.prepare(
        "INSERT INTO usage_product_events (event_id, event_name, visitor_id, session_id, "
        "identified, context, properties, received_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (event_id) DO NOTHING");
    s.bindAll(e.eventId, e.eventName, e.visitorId, e.sessionId, identified ? 1 : 0, e.contextJson,
              e.propertiesJson, nowMs);
    s.run();
    // A skipped duplicate changes no row and adds 0, so three events of which one was already
    // stored give 2.
    added += conn_.changes();
  }
  return added;
}

std::int64_t UsageRepository::countRequest(const std::string& subject, std::int64_t nowMs) {
  auto s = conn_.prepare(
      "INSERT INTO usage_rate_counters (subject, window_start, hits) VALUES (?, ?, 1) "
      "ON CONFLICT (subject, window_start) DO UPDATE SET hits = usage_rate_counters.hits + 1 "
      "RETURNING hits");
  // Rounds down to the start of the window: if it were 60000 ms long, time 125000 would count
  // under 120000. The insert, the increment and the returned total are one statement, so no
  // separate read is needed.
  s.bindAll(subject, nowMs - nowMs % kRateWindowMs);
  return s.returnedId();
}

void UsageRepository::prune(std::int64_t cutoffMs, std::int64_t nowMs) {
  auto a = conn_.prepare("DELETE FROM usage_activities WHERE created_at < ?");
  a.bindAll(cutoffMs);
  a.run();
  auto e = conn_.prepare("DELETE FROM usage_product_events WHERE received_at < ?");
  e.bindAll(cutoffMs);
  e.run();
  auto c = conn_.prepare("DELETE FROM usage_rate_counters WHERE window_start < ?");
  // Keeps the current window and the one before it, independent of `cutoffMs`. With the same 60000
  // ms and time 125000, rows starting before 60000 are deleted.
  c.bindAll(nowMs - nowMs % kRateWindowMs - kRateWindowMs);
  c.run();
}

}  // namespace velmoria::service::usage
