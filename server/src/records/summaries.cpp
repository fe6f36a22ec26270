// Summaries of the user's records: statistics of a period, records per day
// with the running streak, and the tag lists that pickers and suggestions use.
#include <algorithm>
#include <climits>
#include <set>
#include <unordered_map>

#include "app/area.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json_writer.h"
#include "records/query_params.h"
#include "records/record_codec.h"
#include "records/repository.h"
#include "records/routes_internal.h"
#include "records/zone_clock.h"
#include "util/clock.h"

namespace velmoria::service::records {

namespace {

// A fixed 24 hours, good enough for the rolling 90-day window in `userTags`. Calendar boundaries
// go through `dayStart` instead, because a local day can last 23 or 25 hours.
constexpr std::int64_t kDayMs = 86400 * 1000LL;
// Counts both ends: dates 1099 days apart still pass, 1100 apart are refused.
constexpr std::int64_t kDayCountsMaxDays = 1100;
constexpr std::size_t kMemorySamples = 300;
// Rows lacking text or tags yield no sample, so the sample limit alone might never end the scan of
// a long history.
constexpr int kMemoryScanRows = 5000;
constexpr std::size_t kPickerListMax = 30;
constexpr int kRecentlyUsedRecords = 50;

// Numbers local dates from 1970-01-01 so that neighbouring dates differ by exactly 1 across month
// and year ends. `dayStart` is the way back, to the instant that day begins in the zone.
std::int64_t dayNumber(const ZoneClock& zone, std::int64_t ms) { return daysFromCivil(zone.localDate(ms)); }

std::int64_t dayStart(const ZoneClock& zone, std::int64_t days) { return zone.startOfDay(civilFromDays(days)); }

struct Period {
  // Both ends are inclusive; the defaults leave the period unbounded, which is what "all" returns.
  std::int64_t fromMs = LLONG_MIN, toMs = LLONG_MAX;
};

// "all", or the current day, week (from Monday), month or year of `zone`.
Period periodNamed(const std::string& name, const ZoneClock& zone, std::int64_t now) {
  if (name == "all") return {};
  auto today = zone.localDate(now);
  auto todayDays = daysFromCivil(today);
  std::int64_t first = 0, next = 0;
  if (name == "today" || name == "day") {
    first = todayDays;
    next = todayDays + 1;
  } else if (name == "week") {
    // Day 0, a Thursday, gives (0 + 3) % 7 = 3, so its week starts on day -3; day 4, a Monday,
    // gives 0 and starts its own week.
    first = todayDays - (todayDays + 3) % 7;  // 1970-01-01 was a Thursday
    next = first + 7;
  } else if (name == "month") {
    first = daysFromCivil({today.year, today.month, 1});
    next = daysFromCivil(today.month == 12 ? CivilDate{today.year + 1, 1, 1} : CivilDate{today.year, today.month + 1, 1});
  } else if (name == "year") {
    first = daysFromCivil({today.year, 1, 1});
    next = daysFromCivil({today.year + 1, 1, 1});
  } else {
    http::refuse(400, "参数 period 只能是 all、today、week、month 或 year", "INVALID_QUERY");
  }
  // `next` is the first day after the period, so one millisecond before its start is the last one
  // inside. Asking the zone for both boundaries keeps periods with a clock change at the right
  // length.
  return {dayStart(zone, first), dayStart(zone, next) - 1};
}

http::Response statistics(const app::Context& ctx, const http::Request& req) {
  auto name = queryText(req, "period").value_or("all");
  auto conn = ctx.db.connection();
  auto zone = accountZone(*conn, req.userId);
  // The zone comes from the account here, while `dayCounts` also takes one from the query.
  auto period = periodNamed(name, *zone, util::nowMs());
  RecordRepository repo(*conn);
  auto spans = repo.spans(req.userId, period.fromMs, period.toMs);
  auto tagCounts = repo.plainTagCounts(req.userId, period.fromMs, period.toMs);
  std::set<std::int64_t> days;
  std::int64_t totalMs = 0;
  for (const auto& [start, end] : spans) {
    // A record belongs to the local day it starts on: one from 23:30 to 00:30 makes one active
    // day, not two.
    days.insert(dayNumber(*zone, start));
    // Milliseconds are summed first and rounded once at the end. Three records of 20 seconds give
    // 60000 ms and so 1 minute; rounded one by one they would give 0.
    totalMs += end - start;
  }
  http::JsonWriter w;
  w.beginObject()
      .field("period", name)
      .field("totalRecords", static_cast<std::int64_t>(spans.size()))
      .field("totalUniqueTags", static_cast<std::int64_t>(tagCounts.size()))
      .field("activeDays", static_cast<std::int64_t>(days.size()))
      .field("totalMinutes", (totalMs + 30000) / 60000);
  w.key("tagStats").beginObject();
  for (const auto& [tag, count] : tagCounts) w.field(tag, count);
  w.endObject().endObject();
  return http::okEnvelope(w.text());
}

CivilDate requiredDate(const http::Request& req, const char* name) {
  CivilDate date;
  auto text = queryText(req, name);
  // A missing parameter and an unreadable date end in the same 400, so callers receive a date that
  // exists in the calendar.
  if (!text || !parsePlainDate(*text, &date)) {
    http::refuse(400, std::string("参数 ") + name + " 应为日期（YYYY-MM-DD）", "INVALID_QUERY");
  }
  return date;
}

// Days in a row with records, counted back from today, or from yesterday
// when today has none yet.
std::int64_t streakUntil(RecordRepository& repo, std::int64_t userId, const ZoneClock& zone,
                         std::int64_t todayDays) {
  // Needs the starts in descending order. With today = 100 and records on days 100, 100, 99 and
  // 97, the first 100 counts, the second is passed over, 99 counts, and 97 falls below the
  // expected 98 and stops the visit: the streak is 2.
  std::int64_t streak = 0;
  std::int64_t expected = todayDays;
  bool first = true;
  // The bound is the start of tomorrow. A later day reaching the callback would use up `first` and
  // so lose the fallback to yesterday.
  repo.visitStartsDescending(userId, dayStart(zone, todayDays + 1), [&](std::int64_t start) {
    auto day = dayNumber(zone, start);
    // Only the newest record may move the starting point. If it lies two or more days back,
    // nothing matches and the streak is 0.
    if (first && day == todayDays - 1) expected = todayDays - 1;
    first = false;
    if (day == expected) {
      ++streak;
      --expected;
      return true;
    }
    return day > expected;  // another record of a day already counted
  });
  return streak;
}

http::Response dayCounts(const app::Context& ctx, const http::Request& req) {
  auto start = daysFromCivil(requiredDate(req, "start"));
  auto end = daysFromCivil(requiredDate(req, "end"));
  if (end < start || end - start >= kDayCountsMaxDays) {
    http::refuse(400, "日期范围无效（最多 " + std::to_string(kDayCountsMaxDays) + " 天）", "INVALID_QUERY");
  }
  auto conn = ctx.db.connection();
  auto zone = requestedZone(*conn, req.userId, queryText(req, "tz"));
  // A client may name its own current date; otherwise the clock is read in the requested zone. The
  // value matters to the streak alone and need not lie between `start` and `end`.
  std::int64_t today = queryText(req, "today") ? daysFromCivil(requiredDate(req, "today"))
                                               : dayNumber(*zone, util::nowMs());
  RecordRepository repo(*conn);
  // Ordered by day number, so the output runs from oldest to newest. Days without records get no
  // entry, and clients have to read a missing date as zero.
  std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> perDay;  // count, ms
  // The upper bound is the last millisecond of `end`, found from the start of the following day so
  // that days of unusual length are covered whole.
  for (const auto& [s, e] : repo.spans(req.userId, dayStart(*zone, start), dayStart(*zone, end + 1) - 1)) {
    auto& day = perDay[dayNumber(*zone, s)];
    ++day.first;
    day.second += e - s;
  }
  http::JsonWriter w;
  w.beginObject().key("days").beginArray();
  for (const auto& [day, v] : perDay) {
    w.beginObject()
        .field("date", formatDate(civilFromDays(day)))
        .field("count", v.first)
        .field("minutes", (v.second + 30000) / 60000)
        .endObject();
  }
  w.endArray().key("counts").beginObject();
  for (const auto& [day, v] : perDay) w.field(formatDate(civilFromDays(day)), v.first);
  w.endObject();
  // Computed unless the client switches it off, since it needs a second walk through the records
  // that can reach back before `start`.
  if (queryFlag(req, "streak").value_or(true)) {
    w.field("streak", streakUntil(repo, req.userId, *zone, today));
  }
  w.field("timezone", zone->name()).endObject();
  return http::okEnvelope(w.text());
}

void writeTextList(http::JsonWriter& w, const char* name, const std::vector<std::string>& list) {
  w.key(name).beginArray();
  for (const auto& t : list) w.value(t);
  w.endArray();
}

http::Response userTags(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  RecordRepository repo(*conn);
  auto now = util::nowMs();
  auto totals = repo.tagTotals(req.userId, LLONG_MIN, LLONG_MAX);
  auto byCount = totals;
  // Ties fall back to the path, so equally used tags don't change places between requests.
  std::stable_sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
    return a.count != b.count ? a.count > b.count : a.path < b.path;
  });
  auto byRecency = totals;
  std::stable_sort(byRecency.begin(), byRecency.end(),
                   [](const auto& a, const auto& b) { return a.lastStartMs > b.lastStartMs; });
  auto lastQuarter = repo.tagTotals(req.userId, now - 90 * kDayMs, LLONG_MAX);
  std::stable_sort(lastQuarter.begin(), lastQuarter.end(), [](const auto& a, const auto& b) {
    return a.count != b.count ? a.count > b.count : a.lastStartMs > b.lastStartMs;
  });
  // After 90 days without tagged records the all-time ranking stands in, so `frequent` isn't empty
  // for a user who comes back.
  if (lastQuarter.empty()) lastQuarter = byCount;

  std::vector<std::string> all, frequent, recent, recentlyUsed;
  // `all` is not cut off, unlike the `frequent` and `recent` lists built below.
  for (const auto& t : byCount) all.push_back(t.path);
  for (const auto& t : lastQuarter) {
    if (frequent.size() < kPickerListMax) frequent.push_back(t.path);
  }
  for (const auto& t : byRecency) {
    if (recent.size() < kPickerListMax) recent.push_back(t.path);
  }
  // Walks rows rather than totals: a path is kept where it first appears, so the order follows the
  // visit and the tag order inside a row. The limit is on rows, so the list may exceed
  // `kPickerListMax`.
  int seen = 0;
  repo.visitTagRows(req.userId, LLONG_MIN, [&](const TagRowView& row) {
    for (auto& path : readTextList(row.tagPathsJson)) {
      if (std::find(recentlyUsed.begin(), recentlyUsed.end(), path) == recentlyUsed.end()) {
        recentlyUsed.push_back(std::move(path));
      }
    }
    // The counter rises before the test: the 50th row is still used, then 50 < 50 ends the visit.
    return ++seen < kRecentlyUsedRecords;
  });

  http::JsonWriter w;
  w.beginObject();
  writeTextList(w, "all", all);
  writeTextList(w, "frequent", frequent);
  writeTextList(w, "recent", recent);
  writeTextList(w, "recentlyUsed", recentlyUsed);
  w.key("ranking").beginArray();
  for (std::size_t i = 0; i < byCount.size() && i < kPickerListMax; ++i) {
    w.beginObject().field("tag", byCount[i].path).field("count", byCount[i].count).endObject();
  }
  w.endArray().endObject();
  return http::okEnvelope(w.text());
}

// What the user wrote and which tags it got, newest first, for suggestions.
http::Response tagMemory(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  // The array is opened before the visit because the callback writes samples straight into it; it
  // can be closed only once the visit has ended.
  http::JsonWriter w;
  w.beginObject().key("samples").beginArray();
  std::size_t samples = 0;
  int scanned = 0;
  RecordRepository(*conn).visitTagRows(req.userId, LLONG_MIN, [&](const TagRowView& row) {
    // The original text steps in when the content is empty; a row with neither, or without tags,
    // is scanned but not written.
    auto text = row.content.empty() ? row.originalText : row.content;
    auto paths = readTextList(row.tagPathsJson);
    if (!text.empty() && !paths.empty()) {
      w.beginObject().field("text", text).key("tags").beginArray();
      for (const auto& p : paths) w.value(p);
      w.endArray().field("at", row.startMs).endObject();
      ++samples;
    }
    // Whichever limit is reached first ends the visit: 300 samples written or 5000 rows looked at.
    return samples < kMemorySamples && ++scanned < kMemoryScanRows;
  });
  w.endArray().endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

void registerSummaryRoutes(app::Area& area) {
  // The handlers hold this context by reference, so it must outlive the registered routes.
  const auto& ctx = area.context;
  auto& r = area.routes;
  r.get("/records/statistics", {}, [&ctx](const http::Request& req) { return statistics(ctx, req); });
  r.get("/records/day-counts", {}, [&ctx](const http::Request& req) { return dayCounts(ctx, req); });
  r.get("/records/tags", {}, [&ctx](const http::Request& req) { return userTags(ctx, req); });
  r.get("/records/tag-memory", {}, [&ctx](const http::Request& req) { return tagMemory(ctx, req); });
}

}  // namespace velmoria::service::records
