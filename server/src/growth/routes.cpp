// The growth area: the achievements overview computed from the user's own
// records, todos and diary entries, the claim of a level-up, and the switch.
#include "app/area.h"
#include "db/database.h"
#include "growth/overview.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "util/clock.h"

namespace velmoria::service::growth {

namespace {

// Writes a complete object, so the caller must have written the key just before. A starting level
// of 0 or below has no name to look up and yields an empty one.
void writeLevelUp(http::JsonWriter& w, const LevelUp& e) {
  w.beginObject()
      .field("id", e.id)
      .field("toLevel", e.toLevel)
      .field("levelName", std::string(levelName(e.toLevel)))
      .field("toStars", e.toStars)
      .field("fromLevel", e.fromLevel)
      .field("fromLevelName", e.fromLevel > 0 ? std::string(levelName(e.fromLevel)) : "");
  w.key("snapshot")
      .beginObject()
      .field("checkinDays", e.checkinDays)
      .field("totalExp", e.totalExp)
      .field("importedDays", e.importedDays);
  // The list goes inside the snapshot object, which is still open; the closing calls below end the
  // array, the snapshot and the level-up in that order.
  w.key("crossedLevels").beginArray();
  for (auto l : e.crossed)
    w.value(l);
  w.endArray().endObject().endObject();
}

// Expects o.tier to be set, since it is dereferenced without a test.
std::string overviewJson(const Overview& o) {
  http::JsonWriter w;
  w.beginObject()
      .field("enabled", o.enabled)
      .field("onboarded", o.onboarded)
      .field("level", o.level)
      .field("levelName", std::string(levelName(o.level)))
      .field("stars", o.stars)
      .field("totalExp", o.totalExp)
      .field("totalScore", o.totalScore)
      .field("lastScoreGain", o.lastScoreGain)
      .field("checkinDays", o.checkinDays)
      .field("importedDays", o.importedDays)
      .field("currentStreak", o.currentStreak);
  w.key("tier")
      .beginObject()
      .field("key", std::string(o.tier->key))
      .field("color", std::string(o.tier->color))
      .endObject();
  w.key("tiers").beginArray();
  for (const auto& t : kTiers)
    w.beginObject()
        .field("key", std::string(t.key))
        .field("min", t.min)
        .field("color", std::string(t.color))
        .endObject();
  w.endArray();
  // The key is left out altogether at the top tier or while growth is off, so clients must accept
  // its absence. A score of 20 sits in the tier starting at 8, the following one starts at 24, and
  // left is 4.
  if (const Tier* after = tierAfter(*o.tier); after && o.enabled)
    w.key("nextTier")
        .beginObject()
        .field("key", std::string(after->key))
        .field("left", after->min - o.totalScore)
        .endObject();
  w.key("beatPercent").value(o.beatPercent);
  w.key("next")
      .beginObject()
      .field("days", o.next.days)
      .field("daysLeft", o.next.daysLeft)
      .field("exp", o.next.exp)
      .field("expLeft", o.next.expLeft)
      .field("name", std::string(o.next.name))
      .field("isMax", o.next.isMax)
      .field("nextStarDays", o.next.nextStarDays)
      .endObject();
  w.key("badges").beginArray();
  for (const auto& b : o.badges)
    w.beginObject()
        .field("code", "level_" + std::to_string(b.level))
        .field("unlockedAt", util::isoUtc(b.unlockedAt))
        .endObject();
  w.endArray();
  // The pool object stays open here so that its items can be nested in it.
  w.key("todayPool").beginObject().field("total", o.todayPool.total).field("cap", kDailyCap);
  w.key("items").beginArray();
  for (const auto& item : o.todayPool.items)
    w.beginObject()
        .field("key", std::string(item.key))
        .field("got", item.got)
        .field("max", item.max)
        .endObject();
  w.endArray().endObject();
  // Another optional key, present only while a level-up waits to be claimed.
  if (o.pendingLevelUp) {
    w.key("pendingLevelUp");
    writeLevelUp(w, *o.pendingLevelUp);
  }
  w.endObject();
  return w.take();
}

// The whole computation shares one transaction, so its reads fit together, and the commit keeps
// anything written along the way even though this is a GET.
http::Response overview(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  auto o = computeOverview(*conn, req.userId, ctx.nowMs());
  tx.commit();
  return http::okEnvelope(overviewJson(o));
}

// Malformed ids get the same 404 as unknown or already claimed ones, so a client has one case to
// handle.
http::Response claim(const app::Context& ctx, const http::Request& req) {
  const auto& idText = req.param("id");
  std::int64_t id = 0;
  // Eighteen digits reach at most 999999999999999999, which fits a signed 64-bit integer, so the
  // sum below can't overflow. Once valid turns false, no further digits are added.
  bool valid = !idText.empty() && idText.size() <= 18;
  for (char c : idText) {
    if (c < '0' || c > '9') valid = false;
    if (valid) id = id * 10 + (c - '0');
  }
  if (!valid) http::refuse(404, "没有这条待领取的升级", "GROWTH_LEVEL_UP_NOT_FOUND");
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  // The code after refuse assumes success, so it relies on that call not returning; the commit is
  // then skipped.
  if (!GrowthRepository(*conn, req.userId).claim(id, ctx.nowMs()))
    http::refuse(404, "没有这条待领取的升级", "GROWTH_LEVEL_UP_NOT_FOUND");
  tx.commit();
  http::JsonWriter w;
  w.beginObject().field("claimed", true).endObject();
  return http::okEnvelope(w.text());
}

http::Response toggle(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto enabled = http::optionalBool(body, "enabled");
  // A missing value is refused rather than read as false, so an empty object can't switch growth
  // off.
  if (!enabled) http::refuse(400, "字段 enabled 应为 true 或 false", "INVALID_BODY");
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  switchGrowth(*conn, req.userId, *enabled, ctx.nowMs());
  tx.commit();
  http::JsonWriter w;
  w.beginObject().field("enabled", *enabled).endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

// The handlers capture the context by reference, so it must outlive the routes registered here.
void registerArea(app::Area& area) {
  area.addMigrations("growth", migrations());
  const auto& ctx = area.context;
  area.routes.get("/growth/overview", {},
                  [&ctx](const http::Request& req) { return overview(ctx, req); });
  area.routes.post("/growth/claim/:id", {},
                   [&ctx](const http::Request& req) { return claim(ctx, req); });
  area.routes.post("/growth/toggle", {},
                   [&ctx](const http::Request& req) { return toggle(ctx, req); });
}

}  // namespace velmoria::service::growth
