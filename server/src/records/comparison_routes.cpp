// POST /ai/calendar-comparison: the written plan-versus-actual analysis of the
// week and day views, from the configured ComparisonAdvisor (local rules on
// this service). Nothing is stored.
#include "app/area.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "records/comparison_advisor.h"
#include "records/query_params.h"
#include "records/routes_internal.h"
#include "records/time_text.h"
#include "util/text.h"

namespace velmoria::service::records {

namespace {

constexpr std::size_t kItemsMax = 5000;
constexpr std::size_t kLabelMax = 60;
constexpr std::size_t kTitleMax = 500;
constexpr std::size_t kTagsMax = 20;

// Built on the first call and then shared by all requests; C++ guarantees that concurrent first
// calls initialise it once.
const ComparisonAdvisor& advisor() {
  static const auto local = makeLocalComparisonAdvisor();
  return *local;
}

// Builds the path shown in error messages, for example "actualRecords[3].end_time" with a
// zero-based index.
std::string field(const std::string& list, std::size_t index, const char* name) {
  return list + "[" + std::to_string(index) + "]." + name;
}

// A missing field, a value that is not a string and an unreadable time all end in the same 400, as
// an item without instants cannot be compared.
std::int64_t instant(const http::Json& item, const std::string& list, std::size_t index,
                     const char* name) {
  auto it = item.find(name);
  auto ms =
      it != item.end() && it->is_string() ? parseInstant(it->get<std::string>()) : std::nullopt;
  if (!ms) http::refuse(400, field(list, index, name) + " 应为时间", "INVALID_BODY");
  return *ms;
}

// The first `count` characters of valid UTF-8.
std::string prefix(const std::string& value, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < value.size() && seen < count; ++seen) {
    // Steps over a lead byte and then its continuation bytes (10xxxxxx), so the cut never splits a
    // character: "工作" with count 1 stops at byte 3 of 6.
    do
      ++at;
    while (at < value.size() && (static_cast<unsigned char>(value[at]) & 0xC0) == 0x80);
  }
  return value.substr(0, at);
}

// Titles are treated leniently: a missing or invalid one becomes empty, and a long one is cut to
// 500 characters plus the ellipsis.
std::string text(const http::Json& item, const char* name) {
  auto it = item.find(name);
  if (it == item.end() || !it->is_string()) return {};
  auto value = it->get<std::string>();
  if (!util::isValidUtf8(value)) return {};
  return util::utf8Length(value) > kTitleMax ? prefix(value, kTitleMax) + "…" : value;
}

// Unusable tags, and those beyond the twentieth, are dropped silently instead of failing the
// request.
void addTag(std::vector<std::string>& tags, const http::Json& value) {
  if (!value.is_string() || tags.size() >= kTagsMax) return;
  auto tag = value.get<std::string>();
  if (!tag.empty() && util::isValidUtf8(tag) && util::utf8Length(tag) <= 100)
    tags.push_back(std::move(tag));
}

std::vector<ComparedItem> readItems(const http::Json& body, const std::string& list,
                                    const char* startName, const char* endName,
                                    const char* titleName) {
  std::vector<ComparedItem> items;
  const auto* array = http::optionalArray(body, list);
  if (!array) return items;
  if (array->size() > kItemsMax) {
    http::refuse(400, list + " 最多 " + std::to_string(kItemsMax) + " 项", "INVALID_BODY");
  }
  for (std::size_t i = 0; i < array->size(); ++i) {
    const auto& entry = (*array)[i];
    if (!entry.is_object()) http::refuse(400, list + " 的每一项都应为对象", "INVALID_BODY");
    ComparedItem item;
    item.startMs = instant(entry, list, i, startName);
    item.endMs = instant(entry, list, i, endName);
    // Each item must have a positive length; equal start and end are refused too.
    if (item.endMs <= item.startMs) {
      http::refuse(400, field(list, i, endName) + " 应晚于开始时间", "INVALID_BODY");
    }
    item.title = text(entry, titleName);
    if (auto tags = entry.find("tags"); tags != entry.end() && tags->is_array()) {
      for (const auto& tag : *tags)
        addTag(item.tags, tag);
    }
    // The single "tag" is a fallback for when "tags" is missing or none of its entries was usable.
    if (auto tag = entry.find("tag"); item.tags.empty() && tag != entry.end())
      addTag(item.tags, *tag);
    items.push_back(std::move(item));
  }
  return items;
}

http::Response compare(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  ComparisonInput input;
  auto view = http::requireString(body, "viewType");
  if (view != "day" && view != "week")
    http::refuse(400, "viewType 应为 day 或 week", "INVALID_BODY");
  input.week = view == "week";
  input.dateLabel = http::optionalString(body, "dateLabel").value_or("");
  // Validity is tested before the length, so that characters are counted in well-formed text.
  if (!util::isValidUtf8(input.dateLabel) || util::utf8Length(input.dateLabel) > kLabelMax) {
    http::refuse(400, "dateLabel 最多 " + std::to_string(kLabelMax) + " 个字符", "INVALID_BODY");
  }
  input.actual = readItems(body, "actualRecords", "start_time", "end_time", "content");
  input.planned = readItems(body, "plannedTodos", "plannedStartTime", "plannedEndTime", "title");
  // The connection is taken after the body has passed its checks and serves to find the account's
  // time zone.
  auto conn = ctx.db.connection();
  auto zone = accountZone(*conn, req.userId);
  return http::ok({{"analysis", advisor().analyse(input, *zone)}});
}

}  // namespace

void registerComparisonRoutes(app::Area& area) {
  const auto& ctx = area.context;
  // The body limit of 4 << 20 is 4,194,304, shared by both lists of up to 5000 items.
  area.routes.post("/ai/calendar-comparison", {.maxBody = 4 << 20},
                   [&ctx](const http::Request& req) { return compare(ctx, req); });
}

}  // namespace velmoria::service::records
