// The analytics area: the period summary and tag trend the analytics page
// draws, the written report on a period and the record check (both through
// the advisor), and the base picture of the location footprint.
#include <algorithm>
#include <map>
#include <set>

#include "analytics/analytics_advisor.h"
#include "analytics/base_map.h"
#include "analytics/repository.h"
#include "analytics/summary.h"
#include "app/area.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "records/query_params.h"
#include "records/zone_clock.h"
#include "util/clock.h"
#include "util/crypto.h"
#include "util/text.h"

namespace velmoria::service::analytics {

namespace {

using records::civilFromDays;
using records::daysFromCivil;

// From 2015-01-01 ("all") to a few years ahead is the longest period asked for.
constexpr std::int64_t kMaxPeriodDays = 366 * 25;
// Upper bound for the `limit` that reportList accepts; without the parameter the list holds up to
// 30 reports.
constexpr int kReportListMax = 100;
constexpr const char* kUnknownCity = "未识别城市";

// The advisor is built on the first call and then shared by all requests. The language makes that
// first construction happen once even when threads race for it; callers get a const reference, so
// they can use its const methods only.
const AnalyticsAdvisor& advisor() {
  static const auto local = makeLocalAnalyticsAdvisor();
  return *local;
}

// Only the first ten characters count, so "2024-05-01T08:00" is read as 2024-05-01 and gives day
// 19844. `field` appears in the refusal, so it has to be the name the client sent. A text shorter
// than ten characters is passed on whole.
std::int64_t dayOf(const std::string& text, const char* field) {
  records::CivilDate date;
  if (!records::parsePlainDate(text.substr(0, 10), &date)) {
    http::refuse(400, std::string("参数 ") + field + " 应为日期（YYYY-MM-DD）", "INVALID_QUERY");
  }
  return daysFromCivil(date);
}

// A missing parameter and an unreadable date get different messages under the same code. Both end
// the request here, so callers can use the result without a check.
std::int64_t requiredDay(const http::Request& req, const char* name) {
  auto text = records::queryText(req, name);
  if (!text) http::refuse(400, std::string("缺少参数 ") + name, "INVALID_QUERY");
  return dayOf(*text, name);
}

// Both days belong to the period, so first == last is a valid period of one day. The limit is 366
// * 25 = 9150 days: a difference of 9149 passes, 9150 is refused.
void checkPeriod(std::int64_t first, std::int64_t last) {
  if (last < first || last - first >= kMaxPeriodDays) {
    http::refuse(400, "时间范围无效", "INVALID_QUERY");
  }
}

// Days are placed in the account's zone, as records are, whatever zone the
// device reports: the page and the record views then agree on every total.
http::Response summary(const app::Context& ctx, const http::Request& req) {
  // The query is checked before a connection is taken, so a refused request does not reach the
  // database.
  auto first = requiredDay(req, "start"), last = requiredDay(req, "end");
  checkPeriod(first, last);
  auto conn = ctx.db.connection();
  auto zone = records::accountZone(*conn, req.userId);
  AnalyticsRepository repo(*conn);
  // 2015-01-01 starts "all", which has nothing before it to compare with.
  bool compare = first > daysFromCivil({2015, 1, 1});
  // With `compare` false, which holds for a start on or before 2015-01-01, the answer carries a
  // null `compareTotals` and an empty `comparePrimary`. A start on 2015-01-02 already compares.
  auto s = computeSummary(repo, req.userId, *zone, first, last, compare);
  auto w = http::JsonWriter::forEnvelope();
  writeSummary(w, s);
  return http::okEnvelope(std::move(w));
}

// The local days [start, end] of the query in the account's zone, as instants.
ZonedRange queriedDays(db::Connection& conn, const http::Request& req) {
  auto first = requiredDay(req, "start"), last = requiredDay(req, "end");
  checkPeriod(first, last);
  auto zone = records::accountZone(conn, req.userId);
  // The end of the range is the start of the day after `end`, so the last day is covered whole.
  return zonedDays(*zone, first, last);
}

// The period's cities: sums per city label of the located records inside the
// map's bounds, newest city first; the page ranks them by the measure it shows.
http::Response footprint(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  auto range = queriedDays(*conn, req);
  // The range holds instants only; the clipping of active days below needs the local day numbers,
  // so the two parameters are read once more.
  auto periodFirst = requiredDay(req, "start"), periodLast = requiredDay(req, "end");
  struct City {
    std::int64_t records = 0, minutes = 0, firstMs = 0, lastMs = 0;
    double latitudeSum = 0, longitudeSum = 0;
    std::set<std::int64_t> days;
  };
  // Map nodes keep their addresses, which lets `order` point into them below. The map must not
  // lose entries once those pointers are taken.
  std::map<std::string, City> cities;
  std::int64_t records = 0, located = 0;
  for (const auto& p : AnalyticsRepository(*conn).placeDaySums(req.userId, range)) {
    // The two counters cover more than the cities do: `records` takes each row, `located` also
    // takes places outside the map. Their difference is the number of records without a place, and
    // `located` can exceed the sum of the cities' counts.
    records += p.records;
    if (p.located) located += p.records;
    if (!p.inChina) continue;
    // Labels come as stored, so trimming merges " 上海" and "上海" into one city. Missing and blank
    // labels share the entry for unknown cities.
    auto name = std::string(util::trim(p.label.value_or("")));
    if (name.empty()) name = kUnknownCity;
    auto [it, added] = cities.try_emplace(name);
    auto& c = it->second;
    // The first row of a city sets both times. Taking the minimum against the initial 0 would
    // leave `firstMs` at 1970.
    c.firstMs = added ? p.firstMs : std::min(c.firstMs, p.firstMs);
    c.lastMs = added ? p.lastMs : std::max(c.lastMs, p.lastMs);
    c.records += p.records;
    c.minutes += p.minutes;
    // Coordinates are summed and divided only on writing, so each record weighs the same however
    // the rows are grouped. Rows of 3 records with latitude sum 93 and of 1 record with 35 give
    // 128 / 4 = 32.
    c.latitudeSum += p.latitudeSum;
    c.longitudeSum += p.longitudeSum;
    // A record over local midnight is there on both days, as long as they lie in the period.
    for (auto day = std::max(p.firstDay, periodFirst); day <= std::min(p.lastDay, periodLast); ++day)
      c.days.insert(day);
  }
  // Sorting pointers leaves the cities and their day sets where they are.
  std::vector<std::pair<std::string, const City*>> order;
  for (const auto& [name, c] : cities)
    order.emplace_back(name, &c);
  // Cities last seen at the same instant keep the name order they had in the map, so equal data
  // gives the same order each time.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.second->lastMs > b.second->lastMs; });
  auto w = http::JsonWriter::forEnvelope();
  w.beginObject().field("records", records).field("located", located).key("cities").beginArray();
  for (const auto& [name, c] : order) {
    auto n = static_cast<double>(c->records);
    w.beginObject()
        .field("city", name)
        .field("latitude", c->latitudeSum / n)
        .field("longitude", c->longitudeSum / n)
        .field("recordCount", c->records)
        .field("totalMinutes", c->minutes)
        .field("activeDays", static_cast<std::int64_t>(c->days.size()))
        .field("firstSeenAt", util::isoUtc(c->firstMs))
        .field("lastSeenAt", util::isoUtc(c->lastMs))
        .endObject();
  }
  w.endArray().endObject();
  return http::okEnvelope(std::move(w));
}

// The period's records that the focus task figures may count, newest first.
http::Response focusRecords(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  auto range = queriedDays(*conn, req);
  auto w = http::JsonWriter::forEnvelope();
  w.beginObject().key("records").beginArray();
  // The rows are written in the order the repository returns them. The loop walks the returned
  // vector, which owns its rows, and does not need the temporary repository any longer.
  for (const auto& r : AnalyticsRepository(*conn).focusCandidates(req.userId, range)) {
    w.beginObject()
        .field("id", r.id)
        .field("startTime", util::isoUtc(r.startMs))
        .field("endTime", util::isoUtc(r.endMs))
        .field("content", r.content);
    // Each optional value keeps its key and is written as null when absent, so the page finds the
    // same keys in each record.
    w.key("todoId");
    r.todoId ? w.value(*r.todoId) : w.null();
    w.key("importSource");
    r.importSource ? w.value(*r.importSource) : w.null();
    w.key("todoTitle");
    r.todoTitle ? w.value(*r.todoTitle) : w.null();
    w.endObject();
  }
  w.endArray().endObject();
  return http::okEnvelope(std::move(w));
}

// Checks the path and the number of weeks, fixes the current local day and leaves the reading and
// the sums to writeTagTrend.
http::Response tagTrend(const app::Context& ctx, const http::Request& req) {
  auto path = records::queryText(req, "path").value_or("");
  // A missing path and an empty one are refused alike, because an empty path would name no tag.
  // The limit counts bytes: a Chinese character takes three in UTF-8, so about 100 of them fit.
  if (path.empty() || path.size() > 300) http::refuse(400, "缺少参数 path", "INVALID_QUERY");
  // writeTagTrend sizes its week buckets by this number and needs at least 1.
  auto weeks = static_cast<int>(records::queryInteger(req, "weeks", 12, 1, 520));
  auto conn = ctx.db.connection();
  auto zone = records::accountZone(*conn, req.userId);
  AnalyticsRepository repo(*conn);
  // Today is the account's local date. At 20:00 UTC an account eight hours ahead is already on the
  // next day, which may also be the next week.
  auto today = daysFromCivil(zone->localDate(util::nowMs()));
  auto w = http::JsonWriter::forEnvelope();
  writeTagTrend(w, repo, req.userId, *zone, path, weeks, today);
  return http::okEnvelope(std::move(w));
}

// Shared by the list, which passes `withText` false, and by the answers that carry one report. The
// labels and dates appear twice, at the top level and in `reportMeta`, where the time of creation
// is called `generatedAt`; a new field may have to go into both.
http::Json reportJson(const AnalyticsRepository::StoredReport& r, bool withText) {
  http::Json meta = {{"analysisType", r.analysisType},
                     {"startDate", r.startDate},
                     {"endDate", r.endDate},
                     {"timeRange", r.timeRange},
                     {"generatedAt", util::isoUtc(r.createdAt)}};
  http::Json out = {{"id", r.id},
                    {"analysisType", r.analysisType},
                    {"startDate", r.startDate},
                    {"endDate", r.endDate},
                    {"timeRange", r.timeRange},
                    {"createdAt", util::isoUtc(r.createdAt)},
                    {"reportMeta", meta}};
  if (withText) out["report"] = r.report;
  return out;
}

// Computes the figures first, then decides by their fingerprint whether a stored report still fits
// or a new one has to be written and saved.
http::Response aiReport(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto type = http::optionalString(body, "analysisType").value_or("timeRecord");
  if (type != "timeRecord" && type != "todo") {
    http::refuse(400, "analysisType 只能是 timeRecord 或 todo", "INVALID_BODY");
  }
  auto timeRange = http::optionalString(body, "timeRange").value_or("custom");
  // An unknown label becomes "custom" instead of being refused. It does not choose the period: the
  // days come from `startDate` and `endDate` alone.
  if (timeRange != "today" && timeRange != "yesterday" && timeRange != "week" &&
      timeRange != "month") {
    timeRange = "custom";
  }
  auto first = dayOf(http::requireString(body, "startDate"), "startDate");
  auto last = dayOf(http::requireString(body, "endDate"), "endDate");
  checkPeriod(first, last);
  bool force = http::optionalBool(body, "forceRegenerate").value_or(false);

  auto conn = ctx.db.connection();
  auto zone = records::accountZone(*conn, req.userId);
  AnalyticsRepository repo(*conn);
  // The comparison is always computed here, also for a period that starts in 2015 or earlier,
  // unlike in the summary route.
  auto s = computeSummary(repo, req.userId, *zone, first, last, true);
  if (type == "timeRecord" && s.now.records == 0) {
    http::refuse(400, "当前时间范围内没有时间记录数据", "NO_DATA");
  }
  if (type == "todo" && s.todos.total == 0) {
    http::refuse(400, "当前时间范围内没有待办任务数据", "NO_DATA");
  }
  // The same figures give the same report: an unchanged period is not written twice.
  http::JsonWriter figures;
  writeSummary(figures, s);
  auto fingerprint = util::sha256Hex(figures.text());
  AnalyticsRepository::StoredReport stored;
  stored.analysisType = type;
  stored.timeRange = timeRange;
  // Dates are formatted again from the day numbers, so a request with "2024-05-01T08:00" looks up
  // the same report as one with "2024-05-01".
  stored.startDate = records::formatDate(civilFromDays(first));
  stored.endDate = records::formatDate(civilFromDays(last));
  bool reused = false;
  // `forceRegenerate` skips the lookup, so a new report is written even when the figures are
  // unchanged.
  auto earlier =
      force ? std::nullopt : repo.findReport(req.userId, type, stored.startDate, stored.endDate);
  // On a match the stored report replaces all fields, so the answer shows the time range label and
  // creation time of the saved one, not those of this request.
  if (earlier && earlier->fingerprint == fingerprint) {
    stored = *earlier;
    reused = true;
  } else {
    // The fingerprint, text and time must be set before saveReport, which stores them and yields
    // the id for the answer.
    stored.fingerprint = fingerprint;
    stored.report =
        advisor().periodReport(type == "todo" ? ReportKind::Todos : ReportKind::TimeRecords, s);
    stored.createdAt = util::nowMs();
    stored.id = repo.saveReport(req.userId, stored);
  }
  auto out = reportJson(stored, true);
  out["reused"] = reused;
  out["usage"] = {{"provider", "local"}, {"tokens", 0}};
  return http::ok(out);
}

http::Response reportList(const app::Context& ctx, const http::Request& req) {
  auto limit = static_cast<int>(records::queryInteger(req, "limit", 30, 1, kReportListMax));
  auto conn = ctx.db.connection();
  http::Json list = http::Json::array();
  for (const auto& r : AnalyticsRepository(*conn).recentReports(req.userId, limit)) {
    // The list leaves the text out; a client gets it through the route for a single report.
    list.push_back(reportJson(r, false));
  }
  return http::ok({{"reports", list}});
}

http::Response reportById(const app::Context& ctx, const http::Request& req) {
  std::int64_t id = 0;
  try {
    std::size_t used = 0;
    // stoll stops at the first character that is no digit, so "12ab" yields 12 with 2 of 4
    // characters used and is reset to 0. Text without a number and numbers too large throw. These
    // cases all end in the 404 below, as negative ids do.
    id = std::stoll(req.param("id"), &used);
    if (used != req.param("id").size()) id = 0;
  } catch (const std::exception&) {
    id = 0;
  }
  auto conn = ctx.db.connection();
  // The user id goes into the lookup with the report id; the report id alone does not select a
  // report.
  auto report = id > 0 ? AnalyticsRepository(*conn).reportById(req.userId, id) : std::nullopt;
  if (!report) http::refuse(404, "报告不存在", "NOT_FOUND");
  auto out = reportJson(*report, true);
  // Nothing is written by the advisor on this route, so the report is marked as reused.
  out["reused"] = true;
  return http::ok(out);
}

// A missing figure counts as 0. Values from 0 to 1,000,000,000 inclusive pass; others refuse the
// request and name the field.
std::int64_t count(const http::Json& stats, const char* field) {
  auto v = http::optionalInt(stats, field).value_or(0);
  if (v < 0 || v > 1'000'000'000)
    http::refuse(400, std::string("stats.") + field + " 超出范围", "INVALID_BODY");
  return v;
}

// Works only on the figures the client sends and opens no connection, which is why it takes no
// context.
http::Response recordCheck(const http::Request& req) {
  auto body = http::parseObject(req);
  const auto* stats = http::optionalObject(body, "stats");
  if (!stats) http::refuse(400, "缺少 stats", "INVALID_BODY");
  RecordCheckStats st;
  st.periodLabel = http::optionalString(*stats, "periodLabel").value_or("");
  // A label over 200 bytes is dropped and the check goes on without it, while a figure out of
  // range refuses the request.
  if (st.periodLabel.size() > 200) st.periodLabel.clear();
  st.totalDays = count(*stats, "totalDays");
  st.daysWithRecords = count(*stats, "daysWithRecords");
  st.emptyDays = count(*stats, "emptyDays");
  st.daysUnder8Hours = count(*stats, "daysUnder8Hours");
  st.recordsWithoutTags = count(*stats, "recordsWithoutTags");
  st.daysWithoutDiary = count(*stats, "daysWithoutDiary");
  st.totalRecords = count(*stats, "totalRecords");
  st.avgDailyHours = http::optionalNumber(*stats, "avgDailyHours").value_or(0);
  // The condition is negated as a whole so that NaN, for which both comparisons are false, is
  // refused too.
  if (!(st.avgDailyHours >= 0 && st.avgDailyHours <= 24))
    http::refuse(400, "stats.avgDailyHours 超出范围", "INVALID_BODY");
  return http::ok({{"analysis", advisor().recordCheck(st)}});
}

http::Response baseMap(const http::Request&) {
  // The picture is drawn on the first request and kept for the life of the process; each response
  // gets a copy.
  static const std::string svg = chinaBaseMapSvg();
  http::Response res;
  res.contentType = "image/svg+xml";
  res.body = svg;
  // The client may keep the picture for a day (86400 seconds), shared caches may not keep it.
  res.setHeader("Cache-Control", "private, max-age=86400");
  return res;
}

}  // namespace

void registerArea(app::Area& area) {
  area.addMigrations("analytics", migrations());
  const auto& ctx = area.context;
  auto& r = area.routes;
  // Adapts a handler with a context to the router's one-argument form. The handler pointer is
  // copied, since the parameter ends with this call, but the context is held by reference and must
  // outlive the routes.
  auto bind = [&ctx](http::Response (*handler)(const app::Context&, const http::Request&)) {
    return [&ctx, handler](const http::Request& req) { return handler(ctx, req); };
  };
  r.get("/analytics/summary", {}, bind(summary));
  r.get("/analytics/tag-trend", {}, bind(tagTrend));
  r.get("/analytics/footprint", {}, bind(footprint));
  r.get("/analytics/focus-records", {}, bind(focusRecords));
  r.post("/analytics/ai-report", {}, bind(aiReport));
  r.get("/analytics/ai-reports", {}, bind(reportList));
  r.get("/analytics/ai-reports/:id", {}, bind(reportById));
  // recordCheck and baseMap need no context, so they are registered without `bind`.
  r.post("/ai/record-health-check", {}, recordCheck);
  r.get("/location/china-base-map", {}, baseMap);
}

}  // namespace velmoria::service::analytics
