// The check-ins area: the service learns only that a user checked in on a
// day (zone and meaning); the check-in time and statistics stay in the browser.
#include "app/area.h"
#include "checkins/repository.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "records/zone_clock.h"
#include "util/text.h"

namespace velmoria::service::checkins {

namespace {

// Counted in bytes, not characters, after trimming.
constexpr std::size_t kZoneMax = 80;

// All fields are checked before a connection is borrowed, so a refused body costs the pool
// nothing.
http::Response recordCheckIn(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  CheckIn checkIn;
  checkIn.day = http::requireString(body, "day");
  records::CivilDate date;
  // The parsed date serves only as a check; the text as sent becomes the row's key.
  if (!records::parsePlainDate(checkIn.day, &date))
    http::refuse(400, "日期应为 YYYY-MM-DD", "INVALID_DATE");
  checkIn.timezone = std::string(util::trim(http::requireString(body, "timezone")));
  if (checkIn.timezone.empty() || checkIn.timezone.size() > kZoneMax ||
      !util::isValidUtf8(checkIn.timezone)) {
    http::refuse(400, "时区无效", "INVALID_TIMEZONE");
  }
  checkIn.meaning = http::optionalString(body, "meaning").value_or("wake");
  // The table's CHECK allows the same two words; testing here answers 400 instead of raising a
  // database error. A new meaning has to be added in both places.
  if (checkIn.meaning != "wake" && checkIn.meaning != "checkin") {
    http::refuse(400, "字段 meaning 只能是 wake 或 checkin", "INVALID_MEANING");
  }
  auto conn = ctx.db.connection();
  // Declared after the lease, so on an exception the rollback runs before the connection returns
  // to the pool.
  db::Transaction tx(*conn);
  CheckInRepository(*conn, req.userId).save(checkIn);
  tx.commit();
  http::JsonWriter w;
  w.beginObject()
      .field("recorded", true)
      .field("day", checkIn.day)
      .field("meaning", checkIn.meaning);
  w.endObject();
  return http::okEnvelope(w.text());
}

// A day without a check-in is a normal answer, not a 404: checkedIn is false, and timezone and
// meaning are left out.
http::Response readCheckIn(const app::Context& ctx, const http::Request& req) {
  const auto& day = req.param("day");
  records::CivilDate date;
  if (!records::parsePlainDate(day, &date))
    http::refuse(400, "日期应为 YYYY-MM-DD", "INVALID_DATE");
  auto conn = ctx.db.connection();
  auto found = CheckInRepository(*conn, req.userId).find(day);
  http::JsonWriter w;
  w.beginObject().field("day", day).field("checkedIn", found.has_value());
  if (found) w.field("timezone", found->timezone).field("meaning", found->meaning);
  w.endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

// The handlers capture the context, not the area: start() holds the area as a local variable,
// while the context stays until release(), which drops listener and router first. The empty
// options keep the default that a session is required, which supplies req.userId.
void registerArea(app::Area& area) {
  area.addMigrations("checkins", migrations());
  const auto& ctx = area.context;
  area.routes.post("/home-checkins", {},
                   [&ctx](const http::Request& req) { return recordCheckIn(ctx, req); });
  area.routes.get("/home-checkins/:day", {},
                  [&ctx](const http::Request& req) { return readCheckIn(ctx, req); });
}

}  // namespace velmoria::service::checkins
