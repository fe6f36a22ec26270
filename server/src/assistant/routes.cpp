// The input assistant's routes:
//   POST /ai/assistant/parse             free text → proposed records, todos, inbox entries
//   POST /ai/assistant/record-conflicts  drafted records → overlaps with stored ones
// Reading is done by the configured AssistantAdvisor (local rules on this
// service); nothing is stored here: the client saves what the user confirms
// through the ordinary record and todo routes.
#include <algorithm>
#include <string>
#include <vector>

#include "accounts/repository.h"
#include "app/area.h"
#include "assistant/assistant_advisor.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "records/query_params.h"
#include "records/repository.h"
#include "records/time_text.h"
#include "records/zone_clock.h"
#include "util/clock.h"
#include "util/text.h"

namespace velmoria::service::assistant {

namespace {

// Counted in characters, not bytes: even at four bytes each, 8000 characters take 32,000 bytes,
// well under the route's 256 KiB body limit.
constexpr std::size_t kTextMax = 8000;
// Bounds the database work, since conflicts runs one repository query for each draft.
constexpr std::size_t kDraftsMax = 30;
constexpr std::size_t kLibraryMax = 3000;

// Built on the first call and then shared by the requests, so an advisor must keep no state of a
// single reading. C++ guards the first construction of a local static across threads.
const AssistantAdvisor& advisor() {
  static const auto local = makeLocalAssistantAdvisor();
  return *local;
}

// An unknown user, unreadable settings or a customTags that is no array gives an empty library
// instead of an error, so parsing goes on without it.
std::vector<std::string> libraryOf(db::Connection& conn, std::int64_t userId) {
  std::vector<std::string> paths;
  accounts::UserRepository users(conn);
  auto user = users.findById(userId);
  if (!user) return paths;
  // With exceptions turned off, broken JSON comes back as a discarded value, which the is_object
  // check then turns away.
  auto settings = http::Json::parse(user->settingsJson, nullptr, false);
  if (!settings.is_object()) return paths;
  auto it = settings.find("customTags");
  if (it == settings.end() || !it->is_array()) return paths;
  for (const auto& value : *it) {
    // The cap counts the strings kept: entries of other types are passed over and use up none of
    // it.
    if (paths.size() >= kLibraryMax) break;
    if (value.is_string()) paths.push_back(value.get<std::string>());
  }
  return paths;
}

// Starting from array() makes an empty list go out as [] and not as null.
http::Json texts(const std::vector<std::string>& list) {
  auto out = http::Json::array();
  for (const auto& s : list)
    out.push_back(s);
  return out;
}

http::Json itemJson(const ProposedItem& item) {
  // Empty time fields go out as null, so a client need not treat "" as a time.
  auto orNull = [](const std::string& s) { return s.empty() ? http::Json() : http::Json(s); };
  http::Json data = {{"content", item.content},
                     {"title", item.content},
                     {"startTime", orNull(item.startTime)},
                     {"endTime", orNull(item.endTime)},
                     {"taskDate", orNull(item.taskDate)},
                     {"dueTime", orNull(item.dueTime)}};
  return {{"type", item.type},
          {"data", data},
          {"typeCertainty", item.explicitType ? "explicit" : "inferred"},
          {"suggestedTags", texts(item.suggestedTags)},
          {"newSuggestedTags", texts(item.newSuggestedTags)},
          {"source", item.source},
          {"note", item.note}};
}

http::Response parse(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto text = http::requireString(body, "text");
  // Comes before the character count, which has no meaning on broken UTF-8.
  if (!util::isValidUtf8(text)) http::refuse(400, "text 应为有效文字", "INVALID_BODY");
  if (util::trim(text).empty()) http::refuse(400, "请先说一句话", "INVALID_BODY");
  if (util::utf8Length(text) > kTextMax)
    http::refuse(400, "一次最多解析 8000 字，请缩短描述后重试", "TEXT_TOO_LONG");
  auto mode = http::optionalString(body, "mode").value_or("");
  if (!mode.empty() && mode != "records") http::refuse(400, "mode 只能是 records", "INVALID_BODY");
  bool recordsOnly = mode == "records";

  auto conn = ctx.db.connection();
  auto zone = records::requestedZone(*conn, req.userId, http::optionalString(body, "timeZone"));
  ReadRequest request;
  request.text = std::move(text);
  request.zone = zone;
  request.nowMs = util::nowMs();
  // The moment the user spoke, as the page's clock has it; the service's own otherwise.
  if (auto now = http::optionalString(body, "now")) {
    auto ms = records::parseInstant(*now);
    if (!ms) http::refuse(400, "now 应为时间", "INVALID_BODY");
    request.nowMs = *ms;
  }
  // Follows the override of nowMs, since the day depends on both moment and zone:
  // 2026-03-05T17:00Z is already 6 March at UTC+8.
  request.today = zone->localDate(request.nowMs);
  // Replaces the day alone; nowMs stays the moment spoken, so the two may name different days.
  if (auto day = http::optionalString(body, "referenceDate")) {
    if (!records::parsePlainDate(*day, &request.today))
      http::refuse(400, "referenceDate 应为 YYYY-MM-DD", "INVALID_BODY");
  }
  request.library = libraryOf(*conn, req.userId);
  request.recordsOnly = recordsOnly;

  auto result = advisor().read(request);
  auto items = http::Json::array();
  for (const auto& item : result.items)
    items.push_back(itemJson(item));
  http::Json data = {{"items", items}, {"reply", result.reply}};
  if (recordsOnly) data["recordsOnly"] = true;
  return http::ok(data);
}

// Each drafted record against the stored ones: how many it overlaps, and
// whether one of them is the same record (same start, end and content).
http::Response conflicts(const app::Context& ctx, const http::Request& req) {
  // The list may be the body itself or sit under "records", or under "drafts" when "records" is
  // absent. The drafts are all checked before the first query, so one bad draft refuses the whole
  // request.
  auto body = http::parseBody(req);
  const http::Json* list = body.is_array() ? &body : nullptr;
  if (!list && body.is_object()) {
    list = http::optionalArray(body, "records");
    if (!list) list = http::optionalArray(body, "drafts");
  }
  if (!list) http::refuse(400, "records 应为列表", "INVALID_BODY");
  if (list->size() > kDraftsMax) http::refuse(400, "一次最多检查 30 条记录", "INVALID_BODY");
  struct Draft {
    std::int64_t start, end;
    std::string content;
  };
  std::vector<Draft> drafts;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& entry = (*list)[i];
    auto where = "records[" + std::to_string(i) + "]";
    if (!entry.is_object()) http::refuse(400, where + " 应为对象", "INVALID_BODY");
    // A missing field, a value that is no string and an unreadable time end in the same refusal;
    // the dereference after it counts on refuse not returning.
    auto readTime = [&](const char* name) {
      auto it = entry.find(name);
      auto ms = it != entry.end() && it->is_string() ? records::parseInstant(it->get<std::string>())
                                                     : std::nullopt;
      if (!ms) http::refuse(400, where + "." + name + " 应为时间", "INVALID_BODY");
      return *ms;
    };
    Draft d{readTime("startTime"), readTime("endTime"), {}};
    if (d.end <= d.start) http::refuse(400, where + ".endTime 应晚于开始时间", "INVALID_BODY");
    // Content is optional; without it the draft is a duplicate only of a stored record whose
    // trimmed content is empty too.
    if (auto it = entry.find("content"); it != entry.end() && it->is_string())
      d.content = std::string(util::trim(it->get<std::string>()));
    drafts.push_back(std::move(d));
  }

  auto conn = ctx.db.connection();
  records::RecordRepository repository(*conn);
  auto out = http::Json::array();
  for (std::size_t i = 0; i < drafts.size(); ++i) {
    const auto& d = drafts[i];
    records::ListQuery query;
    query.fromMs = d.start;
    query.toMs = d.end - 1;  // a record that starts as this one ends does not overlap it
    query.overlap = true;
    query.limit = 500;
    std::int64_t count = 0;
    bool duplicate = false;
    for (const auto& stored : repository.list(req.userId, query)) {
      // Both intervals are half-open, so touching is not overlap: for a draft from 9:00 to 10:00,
      // a stored record starting at 10:00 is skipped.
      if (stored.startMs >= d.end || stored.endMs <= d.start) continue;
      ++count;
      // The same record also overlaps, so a duplicate is part of count too.
      if (stored.startMs == d.start && stored.endMs == d.end &&
          std::string(util::trim(stored.content)) == d.content)
        duplicate = true;
    }
    // index is the draft's place in the request; drafts are not compared with one another.
    out.push_back({{"index", i}, {"duplicate", duplicate}, {"count", count}});
  }
  return http::ok({{"conflicts", out}});
}

}  // namespace

// The handlers hold a reference to the area's context, so it must outlive the routes.
void registerArea(app::Area& area) {
  const auto& ctx = area.context;
  area.routes.post("/ai/assistant/parse", {.maxBody = 256 * 1024},
                   [&ctx](const http::Request& req) { return parse(ctx, req); });
  area.routes.post("/ai/assistant/record-conflicts", {.maxBody = 256 * 1024},
                   [&ctx](const http::Request& req) { return conflicts(ctx, req); });
}

}  // namespace velmoria::service::assistant
