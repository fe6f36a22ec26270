// The usage area: the activity log of signed-in users (one request per
// activity) and batches of anonymous product events. Neither answer matters
// to the client, which ignores failures; the limits here keep a faulty or
// hostile client from filling the store.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <regex>

#include "app/area.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "usage/repository.h"
#include "util/clock.h"
#include "util/text.h"

namespace velmoria::service::usage {

namespace {

// The body may be twice the size of the detail because the detail is measured later, as dumped
// without its personal keys. Both limits count bytes.
constexpr std::size_t kActivityBodyMax = 8 * 1024;
constexpr std::size_t kDetailMax = 4 * 1024;
// A batch is at most 28 KiB of JSON; a little more is taken for what a
// client adds around it.
constexpr std::size_t kBatchBodyMax = 32 * 1024;
// The refusal text in collectBatch states this number too, so the two must change together.
constexpr std::size_t kBatchEventsMax = 20;
constexpr std::size_t kIdMax = 64;
constexpr std::size_t kContextFieldMax = 512;
constexpr std::size_t kPropertiesMax = 4 * 1024;
constexpr std::int64_t kActivitiesPerMinute = 120;  // per user
constexpr std::int64_t kBatchesPerMinute = 30;      // per client address
constexpr std::int64_t kPruneEveryMs = 10 * 60'000;

// Keys whose values name a person. The login activity carries the e-mail the
// account already has; it is never kept with the activity.
bool personalKey(const std::string& key) {
  // The whole key has to match once lower-cased: "E-Mail" is personal, while "emailSent" is kept.
  std::string lower;
  for (char c : key)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kPersonal[] = {"email", "e-mail", "password", "phone", "mobile",
                                          "token", "nickname"};
  for (const char* p : kPersonal)
    if (lower == p) return true;
  return false;
}

// Edits the value in place, going down through objects and arrays. A personal key goes together
// with everything under it.
void dropPersonal(http::Json& value, int depth = 0) {
  if (depth > 8) return;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end();) {
      if (personalKey(it.key())) {
        // erase returns the entry after the removed one, so the iterator moves on only in the
        // other branch; advancing here as well would skip an entry.
        it = value.erase(it);
      } else {
        dropPersonal(it.value(), depth + 1);
        ++it;
      }
    }
  } else if (value.is_array()) {
    for (auto& item : value)
      dropPersonal(item, depth + 1);
  }
}

// The length is tested before the regex runs, which bounds the matching work. "page_view" passes;
// "PageView", "_view" and "2nd_view" do not.
bool isName(const std::string& text, std::size_t max) {
  static const std::regex kName("^[a-z][a-z0-9_]*$");
  return !text.empty() && text.size() <= max && std::regex_match(text, kName);
}

// When this instance last removed old rows; the first write after a start prunes.
using PruneClock = std::shared_ptr<std::atomic<std::int64_t>>;

void pruneNow(const app::Context& ctx, const PruneClock& lastPrune, db::Connection& conn,
              std::int64_t now) {
  // At most every ten minutes per instance.
  auto last = lastPrune->load();
  // Several requests may find the interval over at once. The exchange succeeds for just one that
  // read the same old value, and the others return without pruning.
  if (now - last < kPruneEveryMs || !lastPrune->compare_exchange_strong(last, now)) return;
  // A retention of zero or less would put the cutoff at the present or later and take in every
  // stored row, so one day is the minimum. With 30 days the cutoff lies 2,592,000,000 ms before
  // now.
  auto days = std::max(1, ctx.usage.retentionDays);
  UsageRepository(conn).prune(now - static_cast<std::int64_t>(days) * 86'400'000, now);
}

// The count already includes the current request, so with a limit of 120 the 120th in a minute
// passes and the 121st is refused.
void limitRate(db::Connection& conn, const std::string& subject, std::int64_t perMinute,
               std::int64_t now) {
  if (UsageRepository(conn).countRequest(subject, now) > perMinute)
    http::refuse(429, "请求过于频繁，请稍后再试", "RATE_LIMITED");
}

http::Response logActivity(const app::Context& ctx, const PruneClock& pruned,
                           const http::Request& req) {
  auto body = http::parseObject(req);
  Activity activity;
  activity.type = http::requireString(body, "activity_type");
  if (!isName(activity.type, 40)) http::refuse(400, "活动类型无效", "INVALID_ACTIVITY_TYPE");
  http::Json detail = http::Json::object();
  if (auto it = body.find("activity_detail"); it != body.end() && !it->is_null()) {
    if (!it->is_object()) http::refuse(400, "字段 activity_detail 应为对象", "INVALID_DETAIL");
    detail = *it;
  }
  // Removal comes before the dump, so that the size check sees exactly the text that will be
  // stored.
  dropPersonal(detail);
  activity.detailJson = http::dump(detail);
  if (activity.detailJson.size() > kDetailMax)
    http::refuse(413, "活动详情过大", "PAYLOAD_TOO_LARGE");
  // A connection is taken once the input has passed its checks, so a malformed request does not
  // occupy one.
  auto now = util::nowMs();
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  // The prefix keeps this counter apart from the "events:" counters in the same table of subjects.
  // Counting comes before the insert, so a request over the limit adds no activity.
  limitRate(*conn, "activity:" + std::to_string(req.userId), kActivitiesPerMinute, now);
  UsageRepository(*conn).addActivity(req.userId, activity, now);
  pruneNow(ctx, pruned, *conn, now);
  tx.commit();
  return http::okEnvelope(R"({"logged":true})");
}

// `max` counts bytes, not characters: 64 bytes hold 21 Chinese characters of three bytes each. A
// missing optional field comes back as an empty text, which callers cannot tell from one sent
// empty.
std::string boundedText(const http::Json& object, std::string_view field, std::size_t max,
                        bool required) {
  auto value = required ? std::optional(http::requireString(object, field))
                        : http::optionalString(object, field);
  if (!value) return {};
  if (value->size() > max || !util::isValidUtf8(*value))
    http::refuse(400, "字段 " + std::string(field) + " 过长", "INVALID_EVENT");
  return *value;
}

// Turns one untrusted item into a storable event, or refuses. Since collectBatch reads all items
// before it stores any, one bad event turns down its whole batch.
ProductEvent readEvent(const http::Json& item) {
  if (!item.is_object()) http::refuse(400, "事件应为对象", "INVALID_EVENT");
  ProductEvent e;
  e.eventId = boundedText(item, "eventId", kIdMax, true);
  e.eventName = boundedText(item, "eventName", kIdMax, true);
  if (e.eventId.empty() || !isName(e.eventName, kIdMax))
    http::refuse(400, "事件名称无效", "INVALID_EVENT");
  e.visitorId = boundedText(item, "visitorId", kIdMax, false);
  e.sessionId = boundedText(item, "sessionId", kIdMax, false);
  http::Json context = http::Json::object();
  if (const auto* given = http::optionalObject(item, "context")) {
    // Only the fields the client describes; each a short text.
    for (const char* field : {"pagePath", "referrer", "utmSource", "utmMedium", "utmCampaign",
                              "utmContent", "utmTerm"}) {
      auto value = boundedText(*given, field, kContextFieldMax, false);
      // Empty values are left out, so the stored context holds just the fields that carry
      // something.
      if (!value.empty()) context[field] = value;
    }
  }
  e.contextJson = http::dump(context);
  http::Json properties = http::Json::object();
  if (const auto* given = http::optionalObject(item, "properties")) properties = *given;
  dropPersonal(properties);
  e.propertiesJson = http::dump(properties);
  if (e.propertiesJson.size() > kPropertiesMax)
    http::refuse(413, "事件属性过大", "PAYLOAD_TOO_LARGE");
  return e;
}

http::Response collectBatch(const app::Context& ctx, const PruneClock& pruned,
                            const http::Router& router, const http::Request& req) {
  auto body = http::parseObject(req);
  const auto* list = http::optionalArray(body, "events");
  if (!list) http::refuse(400, "字段 events 应为数组", "INVALID_BATCH");
  if (list->empty() || list->size() > kBatchEventsMax)
    http::refuse(400, "每批事件应为 1 到 20 条", "INVALID_BATCH");
  // Events are checked even when collection is switched off, so a malformed batch gets the same
  // error under either setting.
  std::vector<ProductEvent> events;
  for (const auto& item : *list)
    events.push_back(readEvent(item));
  if (!ctx.usage.productEvents) return http::okEnvelope(R"({"accepted":0,"collecting":false})");
  // Who sent it is not kept; only whether a valid session stood behind it.
  bool identified = false;
  // A token that fails authentication does not refuse the batch; its events are stored as not
  // identified.
  if (auto token = http::bearerToken(req.header("authorization")); !token.empty())
    identified = router.authenticate(token).has_value();
  auto now = util::nowMs();
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  // This counts batches, not events: 30 batches of up to 20 allow 600 events a minute from one
  // address.
  limitRate(*conn, "events:" + req.remoteAddress, kBatchesPerMinute, now);
  // Ids stored before are not counted, so a batch sent again can be answered with fewer accepted
  // events than it holds.
  int added = UsageRepository(*conn).addEvents(events, identified, now);
  pruneNow(ctx, pruned, *conn, now);
  tx.commit();
  http::JsonWriter w;
  w.beginObject().field("accepted", added).field("collecting", true).endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

void registerArea(app::Area& area) {
  area.addMigrations("usage", migrations());
  const auto& ctx = area.context;
  const auto& router = area.routes;
  // Both handlers hold a copy of this pointer and so share one clock: a prune started by either
  // route postpones the next for both. Zero makes the first write find the interval over.
  auto pruned = std::make_shared<std::atomic<std::int64_t>>(0);
  // The handlers keep references to the area's context and router, so both must outlive the
  // registered routes.
  area.routes.post("/activity/log", {.maxBody = kActivityBodyMax},
                   [&ctx, pruned](const http::Request& req) { return logActivity(ctx, pruned, req); });
  area.routes.post("/product-events/collect-batch", {.signedIn = false, .maxBody = kBatchBodyMax},
                   [&ctx, pruned, &router](const http::Request& req) {
                     return collectBatch(ctx, pruned, router, req);
                   });
}

}  // namespace velmoria::service::usage
