// How much each tag path is used: the tag page's activity classes, weekly
// bars and the "long unused" group are drawn from these figures.
#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <set>

#include "db/database.h"
#include "http/envelope.h"
#include "http/json_writer.h"
#include "records/query_params.h"
#include "records/record_codec.h"
#include "records/repository.h"
#include "records/zone_clock.h"
#include "tags/routes_internal.h"
#include "util/clock.h"

namespace velmoria::service::tags {

namespace {

// A fixed 24 hours; windows built from it are spans back from now, not calendar days.
constexpr std::int64_t kDayMs = 86400 * 1000LL;
constexpr int kWeeks = 12;

// Figures of one path; weeks run from the oldest at index 0 to the current week at 11.
struct Usage {
  std::int64_t count180 = 0, count365 = 0, lastUsed = 0;
  std::array<std::int64_t, kWeeks> weeks{};
};

// A use of "工作/项目A" is also a use of "工作".
std::set<std::string> withParents(const std::vector<std::string>& paths) {
  // For "a/b/c" the loop adds "a" and "a/b", and the full path follows. Being a set, it holds "工作"
  // once for a record tagged both "工作/A" and "工作/B", so that record counts once for the parent.
  std::set<std::string> out;
  for (const auto& p : paths) {
    for (auto slash = p.find('/'); slash != std::string::npos; slash = p.find('/', slash + 1)) {
      out.insert(p.substr(0, slash));
    }
    out.insert(p);
  }
  return out;
}

http::Response tagUsage(const app::Context& ctx, const http::Request& req) {
  using records::daysFromCivil;
  auto conn = ctx.db.connection();
  auto zone = records::requestedZone(*conn, req.userId, records::queryText(req, "tz"));
  auto now = util::nowMs();
  auto todayDays = daysFromCivil(zone->localDate(now));
  // Adding 3 makes Monday the zero of the remainder: day 0 gives 3, and its Monday is day -3.
  auto thisMonday = todayDays - (todayDays + 3) % 7;  // 1970-01-01 was a Thursday
  records::RecordRepository repo(*conn);

  std::map<std::string, Usage> usage;
  auto yearAgo = now - 365 * kDayMs, halfYearAgo = now - 180 * kDayMs;
  repo.visitTagRows(req.userId, yearAgo, [&](const records::TagRowView& row) {
    auto day = daysFromCivil(zone->localDate(row.startMs));
    // Both sides are Mondays, so the division by 7 is exact. A row from two weeks ago gives 11 -
    // 14 / 7 = 9; one from next week gives 12 and is left out of the bars below.
    auto week = kWeeks - 1 - (thisMonday - (day - (day + 3) % 7)) / 7;
    for (const auto& path : withParents(records::readTextList(row.tagPathsJson))) {
      auto& u = usage[path];
      ++u.count365;
      if (row.startMs >= halfYearAgo) ++u.count180;
      u.lastUsed = std::max(u.lastUsed, row.startMs);
      if (week >= 0 && week < kWeeks) ++u.weeks[static_cast<std::size_t>(week)];
    }
    return true;
  });
  // Paths last used more than a year ago still have a last use.
  for (const auto& total : repo.tagTotals(req.userId, LLONG_MIN, yearAgo - 1)) {
    for (const auto& path : withParents({total.path})) {
      auto& u = usage[path];
      // Only the last use is touched, so a path found here alone keeps zero counts. Several
      // children can share a parent, hence the maximum.
      u.lastUsed = std::max(u.lastUsed, total.lastStartMs);
    }
  }
  auto today = zone->localDate(now);
  // The month starts at midnight in the requested zone, not in UTC.
  auto monthStart = zone->startOfDay({today.year, today.month, 1});
  auto untagged = repo.untaggedCount(req.userId, monthStart, LLONG_MAX);

  http::JsonWriter w;
  w.beginObject().key("usage").beginObject();
  for (const auto& [path, u] : usage) {
    w.key(path).beginObject().field("count180", u.count180).field("count365", u.count365).field("lastUsed", u.lastUsed);
    w.key("weeks").beginArray();
    for (auto n : u.weeks) w.value(n);
    w.endArray().endObject();
  }
  w.endObject().field("untaggedThisMonth", untagged).field("timezone", zone->name()).endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

void registerUsageRoutes(app::Area& area) {
  // The handler captures this reference, so the context has to outlive the route.
  const auto& ctx = area.context;
  area.routes.get("/analytics/tag-usage", {}, [&ctx](const http::Request& req) { return tagUsage(ctx, req); });
}

}  // namespace velmoria::service::tags
