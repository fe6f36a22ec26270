// The calendar feed: a secret, revocable address that calendar apps
// subscribe to. It serves the user's planned todos (and, when chosen, the
// time records) of the last 60 and the next 180 days as iCalendar. The
// address is shown once; the store keeps only its SHA-256, like personal
// tokens, and the address reaches nothing but the feed. Managing it takes the
// person's own session.
#include <nlohmann/json.hpp>

#include "accounts/time_zone.h"
#include "app/area.h"
#include "calendar_feed/ical.h"
#include "calendar_feed/repository.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "records/repository.h"
#include "todos/day_rows.h"
#include "todos/local_time.h"
#include "todos/repository.h"
#include "todos/todo_json.h"
#include "util/clock.h"
#include "util/crypto.h"

namespace velmoria::service::calendar_feed {

namespace {

constexpr std::string_view kTokenPrefix = "vcal_";
// Both spans are counted in local days of the feed owner's zone, not in blocks of 24 hours from
// now.
constexpr int kDaysBack = 60;
constexpr int kDaysAhead = 180;
constexpr int kMaxRecords = 5000;

std::string feedAddress(const app::Context& ctx, const std::string& token) {
  return ctx.linkOrigin + "/calendar/" + token + ".ics";
}

// Leaves the JSON object open so that createFeed can add the url; the caller must call endObject.
// Without a feed only "active": false is written.
void writeFeed(http::JsonWriter& w, const std::optional<Feed>& feed) {
  w.beginObject().field("active", feed.has_value());
  if (feed) {
    w.field("includeRecords", feed->includeRecords);
    w.field("createdAt", util::isoUtc(feed->createdAt));
    w.key("lastReadAt");
    if (feed->lastReadAt) {
      w.value(util::isoUtc(*feed->lastReadAt));
    } else {
      w.null();
    }
  }
}

http::Response readFeedState(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  http::JsonWriter w;
  writeFeed(w, FeedRepository(*conn).ofUser(req.userId));
  w.endObject();
  return http::okEnvelope(w.text());
}

http::Response createFeed(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  bool includeRecords = http::optionalBool(body, "includeRecords").value_or(false);
  auto token = std::string(kTokenPrefix) + util::randomHex(24);
  auto conn = ctx.db.connection();
  {
    db::Transaction tx(*conn);
    // The hash covers the whole token, prefix included. serveFeed hashes the same string after
    // cutting only the suffix, so changing what is hashed on one side alone would make every
    // address unknown.
    FeedRepository(*conn).replace(req.userId, util::sha256Hex(token), includeRecords,
                                  util::nowMs());
    tx.commit();
  }
  http::JsonWriter w;
  writeFeed(w, FeedRepository(*conn).ofUser(req.userId));
  // Shown this once: the store cannot give it again.
  w.field("url", feedAddress(ctx, token));
  w.endObject();
  return http::okEnvelope(w.text());
}

http::Response revokeFeed(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  bool removed = FeedRepository(*conn).remove(req.userId);
  tx.commit();
  http::JsonWriter w;
  // Revoking when there is no feed is not an error; it answers "revoked": false.
  w.beginObject().field("revoked", removed);
  w.endObject();
  return http::okEnvelope(w.text());
}

std::vector<std::string> tagsOf(const std::string& json) {
  std::vector<std::string> tags;
  // With exceptions turned off, malformed text gives a discarded value that is not an array, so
  // bad JSON ends as an empty list instead of failing the whole feed. Elements that are not
  // strings are skipped.
  auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_array()) return tags;
  for (const auto& tag : parsed)
    if (tag.is_string()) tags.push_back(tag.get<std::string>());
  return tags;
}

void addTodos(CalendarWriter& calendar, db::Connection& conn, std::int64_t userId,
              const std::string& zone, todos::DayNumber from, todos::DayNumber to) {
  todos::TodoRepository repo(conn, userId);
  auto days = todos::readDayRows(repo, from, to, std::nullopt, zone);
  for (const auto& row : days.rows) {
    const auto& t = *row.todo;
    CalendarEvent event;
    auto day = row.day ? todos::formatDay(*row.day) : t.taskDate.value_or("");
    if (day.empty()) continue;
    event.uid = "todo-" + std::to_string(t.id) + (row.day ? "-" + day : "") + "@velmoria";
    event.summary = (row.status == "completed" ? "✓ " : "") + t.title;
    event.description = t.description;
    event.categories = tagsOf(t.tagsJson);
    event.completed = row.status == "completed";
    event.status = row.status == "cancelled" ? "CANCELLED" : "CONFIRMED";
    // The shift is worked out once, from the start, and applied to both times, so an item that
    // ends on the following day still does so after the move.
    int shift = row.day ? todos::daysToPlannedDay(t.plannedStartTime, *row.day, zone) : 0;
    auto start = todos::shiftPlannedTime(t.plannedStartTime, shift);
    auto end = todos::shiftPlannedTime(t.plannedEndTime, shift);
    auto startMs = start ? todos::parseInstant(*start) : std::nullopt;
    auto endMs = end ? todos::parseInstant(*end) : std::nullopt;
    // A timed event needs both instants and an end after the start. A missing or unreadable time,
    // or an end equal to the start, makes it an all-day item instead.
    if (startMs && endMs && *endMs > *startMs) {
      event.startMs = startMs;
      event.endMs = endMs;
    } else {
      event.day = day;
    }
    calendar.add(event);
  }
}

void addRecords(CalendarWriter& calendar, db::Connection& conn, std::int64_t userId,
                std::int64_t fromMs, std::int64_t toMs) {
  records::ListQuery query;
  query.fromMs = fromMs;
  query.toMs = toMs;
  query.limit = kMaxRecords;
  for (const auto& record : records::RecordRepository(conn).list(userId, query)) {
    CalendarEvent event;
    event.uid = "record-" + std::to_string(record.id) + "@velmoria";
    event.summary = record.content;
    event.categories = tagsOf(record.tagsJson);
    event.startMs = record.startMs;
    // A record whose end is not after its start is shown as one minute long: start 1,000 and end
    // 1,000 give an end of 61,000 ms.
    event.endMs = record.endMs > record.startMs ? record.endMs : record.startMs + 60'000;
    calendar.add(event);
  }
}

// Answers without a signed-in user: the token alone selects the feed, and the owner's id and zone
// come from the stored row, not from the request. A malformed name and an unknown token get the
// same 404.
http::Response serveFeed(const app::Context& ctx, const http::Request& req) {
  const auto& file = req.param("file");
  constexpr std::string_view kSuffix = ".ics";
  auto notFound = [] {
    http::Response r;
    r.status = 404;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "not found\n";
    return r;
  };
  // Runs before any hashing or database work and bounds the length of what is hashed. The suffix
  // test also keeps the subtraction below from wrapping around.
  if (!file.starts_with(kTokenPrefix) || !file.ends_with(kSuffix) || file.size() > 100) {
    return notFound();
  }
  auto token = file.substr(0, file.size() - kSuffix.size());
  auto conn = ctx.db.connection();
  auto feed = FeedRepository(*conn).byHash(util::sha256Hex(token));
  if (!feed) return notFound();
  auto zone = accounts::accountTimeZone(*conn, feed->userId);
  auto now = util::nowMs();
  auto today = todos::localDayOf(zone, now);
  auto from = today - kDaysBack;
  auto to = today + kDaysAhead;
  CalendarWriter calendar("栗舟 Velmoria", now);
  addTodos(calendar, *conn, feed->userId, zone, from, to);
  if (feed->includeRecords) {
    addRecords(calendar, *conn, feed->userId, todos::startOfLocalDay(zone, from),
               todos::startOfLocalDay(zone, today + 1));
  }
  {
    // Stamped once the events are gathered, with the same instant that was given to the calendar
    // writer.
    db::Transaction tx(*conn);
    FeedRepository(*conn).markRead(feed->userId, now);
    tx.commit();
  }
  http::Response r;
  r.contentType = "text/calendar; charset=utf-8";
  r.body = calendar.finish();
  // Shared caches must not keep a personal feed. A reader may reuse its copy for 300 seconds, so a
  // change can show up to five minutes late.
  r.setHeader("Cache-Control", "private, max-age=300");
  return r;
}

}  // namespace

void registerArea(app::Area& area) {
  area.addMigrations("calendar_feed", migrations());
  // The handlers capture this by reference, so the context must outlive the routes.
  const auto& ctx = area.context;
  auto& r = area.routes;
  r.get("/calendar-feed", {.sessionOnly = true},
        [&ctx](const http::Request& req) { return readFeedState(ctx, req); });
  r.post("/calendar-feed", {.sessionOnly = true},
         [&ctx](const http::Request& req) { return createFeed(ctx, req); });
  r.del("/calendar-feed", {.sessionOnly = true},
        [&ctx](const http::Request& req) { return revokeFeed(ctx, req); });
  // Registered apart from the managing routes and without sign-in, because the token in the path
  // is the only credential a subscribing calendar app presents.
  r.addOutsideApi("GET", "/calendar/:file", {.signedIn = false},
                  [&ctx](const http::Request& req) { return serveFeed(ctx, req); });
}

}  // namespace velmoria::service::calendar_feed
