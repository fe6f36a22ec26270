// The notifications area: members read the announcements staff published and
// mark them read. Publishing is a staff command (app/staff.cpp), not a route.
#include "app/area.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json_writer.h"
#include "notifications/repository.h"
#include "util/clock.h"

namespace velmoria::service::notifications {

namespace {

// Withdrawn announcements are already filtered out by listFor, so the answer carries no field for
// that state.
http::Response listAnnouncements(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  auto list = AnnouncementRepository(*conn).listFor(req.userId);
  http::JsonWriter w;
  w.beginObject().key("notifications").beginArray();
  for (const auto& a : list) {
    w.beginObject()
        .field("id", a.id)
        .field("title", a.title)
        .field("content", a.content)
        .field("publisherName", a.publisherName)
        .field("publishedAt", util::isoUtc(a.publishedAtMs))
        .field("isRead", a.isRead)
        .endObject();
  }
  w.endArray().endObject();
  return http::okEnvelope(w.text());
}

// Accepts plain decimal digits without a leading zero, so an id has one spelling and is at least
// 1. The limit of 18 digits keeps the value below 10^18, within the signed 64-bit range, so the
// sum cannot overflow. "42" builds up as 4, then 4 * 10 + 2 = 42. Malformed text gets the same 404
// as an unknown announcement.
std::int64_t announcementId(const std::string& text) {
  if (text.empty() || text.size() > 18 || text.front() == '0') http::refuse(404, "通知不存在", "NOT_FOUND");
  std::int64_t id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') http::refuse(404, "通知不存在", "NOT_FOUND");
    id = id * 10 + (c - '0');
  }
  return id;
}

http::Response markRead(const app::Context& ctx, const http::Request& req) {
  auto id = announcementId(req.param("id"));
  auto conn = ctx.db.connection();
  // Unknown and withdrawn announcements both end in this 404, whereas marking one again succeeds.
  if (!AnnouncementRepository(*conn).markRead(req.userId, id, util::nowMs()))
    http::refuse(404, "通知不存在", "NOT_FOUND");
  http::JsonWriter w;
  w.beginObject().field("id", id).field("isRead", true).endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

void registerArea(app::Area& area) {
  area.addMigrations("notifications", migrations());
  // The route lambdas keep a reference to this context, so it must stay alive as long as they can
  // be called.
  const auto& ctx = area.context;
  area.routes.get("/notifications", {},
                  [&ctx](const http::Request& req) { return listAnnouncements(ctx, req); });
  area.routes.post("/notifications/:id/read", {},
                   [&ctx](const http::Request& req) { return markRead(ctx, req); });
}

}  // namespace velmoria::service::notifications
