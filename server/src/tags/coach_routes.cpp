// POST /ai/tag-coach and the saved reports. The analysis comes from the
// configured TagAdvisor (local rules on this service).
#include <charconv>
#include <cmath>

#include "accounts/repository.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "records/time_text.h"
#include "tags/coach_repository.h"
#include "tags/routes_internal.h"
#include "tags/tag_advisor.h"
#include "util/clock.h"
#include "util/text.h"

namespace velmoria::service::tags {

namespace {

// Serves one POST that analyses a submitted tag profile and stores the result, and two GETs that
// read stored reports back. The POST checks the body, adds the dates on which tags joined the
// library from the user's stored settings, then asks one shared advisor for a text and a score and
// saves both as a row. The two reads go through the same repository with the caller's user id, and
// the three replies share one writer for the id, time and score fields.
constexpr std::size_t kProfileTags = 300;
constexpr int kReportsMax = 50;

// A missing, non-numeric or out-of-range figure becomes nullopt instead of an error, so it never
// rejects the whole profile. The range is tested after rounding: 100.4 becomes 100 and is kept,
// 100.5 becomes 101 and is dropped.
std::optional<int> percentField(const http::Json& profile, const char* name) {
  auto it = profile.find(name);
  if (it == profile.end() || !it->is_number() || !std::isfinite(it->get<double>())) return std::nullopt;
  auto v = std::lround(it->get<double>());
  if (v < 0 || v > 100) return std::nullopt;
  return static_cast<int>(v);
}

CoachProfile readProfile(const http::Json& body) {
  const auto* profile = http::optionalObject(body, "profile");
  if (!profile) http::refuse(400, "缺少字段 profile", "INVALID_BODY");
  CoachProfile out;
  out.healthScore = percentField(*profile, "healthScore");
  out.hierarchyCoverage = percentField(*profile, "hierarchyCoverage");
  if (const auto* buckets = http::optionalArray(*profile, "activityDistribution")) {
    for (const auto& b : *buckets) {
      if (!b.is_object() || out.activity.size() >= 3) continue;
      CoachProfile::Bucket bucket;
      bucket.label = b.value("label", std::string());
      if (util::utf8Length(bucket.label) > 20 || !util::isValidUtf8(bucket.label)) continue;
      bucket.count = b.value("count", std::int64_t{0});
      auto p = b.value("percent", 0.0);
      bucket.percent = std::isfinite(p) ? p : 0;
      out.activity.push_back(bucket);
    }
  }
  const auto* tags = http::optionalArray(*profile, "tags");
  if (!tags) http::refuse(400, "缺少字段 profile.tags", "INVALID_BODY");
  for (const auto& t : *tags) {
    // Entries past the first 300 are dropped without an error, and they are not validated either,
    // because the break comes before the checks.
    if (out.tags.size() >= kProfileTags) break;
    if (!t.is_object()) http::refuse(400, "profile.tags 的每一项都应为对象", "INVALID_BODY");
    CoachProfile::Tag tag;
    tag.path = http::requireString(t, "path");
    if (!util::isValidUtf8(tag.path) || util::utf8Length(tag.path) > 100) {
      http::refuse(400, "标签路径无效", "INVALID_TAG");
    }
    // An absent count reads as 0 and a negative one is raised to 0, so later sums and shares start
    // from non-negative numbers.
    tag.recentUses = std::max<std::int64_t>(0, http::optionalInt(t, "recentUses").value_or(0));
    if (auto last = http::optionalString(t, "lastUsed")) tag.lastUsed = records::parseInstant(*last);
    out.tags.push_back(std::move(tag));
  }
  return out;
}

const TagAdvisor& advisor() {
  // Built on the first call and then shared by all requests, so an advisor must not keep
  // per-request state.
  static const auto local = makeLocalTagAdvisor();
  return *local;
}

// Adds fields to an object the caller has already opened and must close, which lets a caller put
// the analysis before them.
void writeSummary(http::JsonWriter& w, const CoachReport& r) {
  w.field("id", r.id).field("createdAt", util::isoUtc(r.createdAt)).field("healthScore", r.healthScore);
}

http::Response runCoach(const app::Context& ctx, const http::Request& req) {
  // The body is checked before a connection is taken, so a refused request costs no database work.
  auto profile = readProfile(http::parseObject(req));
  auto now = util::nowMs();
  auto conn = ctx.db.connection();
  if (auto user = accounts::UserRepository(*conn).findById(req.userId)) {
    // With exceptions turned off, unparsable settings give a discarded value that is not an
    // object; the tags then just keep an empty addedAt.
    auto settings = http::Json::parse(user->settingsJson, nullptr, false);
    if (settings.is_object() && settings.contains("tagAddedAt") && settings["tagAddedAt"].is_object()) {
      const auto& added = settings["tagAddedAt"];
      for (auto& tag : profile.tags) {
        if (auto it = added.find(tag.path); it != added.end() && it->is_number_integer())
          tag.addedAt = it->get<std::int64_t>();
      }
    }
  }
  // Both calls and the stored row use the same `now`, so text, score and createdAt describe one
  // moment.
  auto analysis = advisor().analyse(profile, now);
  auto score = advisor().healthScore(profile, now);
  // The insert runs while the report is being built, because its return value is the id the reply
  // carries.
  CoachReport report{CoachReportRepository(*conn).add(req.userId, score, analysis, now), now, score, analysis};
  http::JsonWriter w;
  w.beginObject().field("analysis", analysis);
  writeSummary(w, report);
  w.endObject();
  return http::okEnvelope(w.text());
}

http::Response listReports(const app::Context& ctx, const http::Request& req) {
  int limit = 12;
  if (auto text = req.queryValue("limit"); text && !text->empty()) {
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), limit);
    // The whole text must be consumed, so "12a" is refused, as are 0 and 51; out-of-range limits
    // are not clamped.
    if (error != std::errc() || end != text->data() + text->size() || limit < 1 || limit > kReportsMax) {
      http::refuse(400, "参数 limit 应为 1 到 " + std::to_string(kReportsMax) + " 的整数", "INVALID_QUERY");
    }
  }
  auto conn = ctx.db.connection();
  http::JsonWriter w;
  w.beginObject().key("reports").beginArray();
  for (const auto& r : CoachReportRepository(*conn).latest(req.userId, limit)) {
    w.beginObject();
    writeSummary(w, r);
    w.endObject();
  }
  w.endArray().endObject();
  return http::okEnvelope(w.text());
}

http::Response getReport(const app::Context& ctx, const http::Request& req) {
  const auto& text = req.param("id");
  std::int64_t id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // A malformed id gets the same 404 as an unknown report.
  if (error != std::errc() || end != text.data() + text.size()) http::refuse(404, "报告不存在", "REPORT_NOT_FOUND");
  auto conn = ctx.db.connection();
  auto report = CoachReportRepository(*conn).find(req.userId, id);
  if (!report) http::refuse(404, "报告不存在", "REPORT_NOT_FOUND");
  http::JsonWriter w;
  w.beginObject().field("analysis", report->analysis);
  writeSummary(w, *report);
  w.endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

void registerCoachRoutes(app::Area& area) {
  // The handlers keep a reference to the context, so it has to outlive the registered routes.
  const auto& ctx = area.context;
  auto& r = area.routes;
  r.post("/ai/tag-coach", {.maxBody = 512 * 1024}, [&ctx](const http::Request& req) { return runCoach(ctx, req); });
  r.get("/ai/tag-coach/reports", {}, [&ctx](const http::Request& req) { return listReports(ctx, req); });
  r.get("/ai/tag-coach/reports/:id", {}, [&ctx](const http::Request& req) { return getReport(ctx, req); });
}

}  // namespace velmoria::service::tags
