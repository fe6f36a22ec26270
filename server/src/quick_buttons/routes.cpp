// The quick buttons area: saved activities of the record page. A button with a
// preset range records it on a given day in one request; a focus-only button
// is only kept here (the client opens its focus timer).
#include <algorithm>
#include <charconv>
#include <cstdint>

#include "app/area.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "quick_buttons/repository.h"
#include "records/query_params.h"
#include "records/record_codec.h"
#include "records/record_json.h"
#include "records/writes.h"
#include "records/zone_clock.h"
#include "util/clock.h"
#include "util/text.h"

namespace velmoria::service::quick_buttons {

namespace {

constexpr std::size_t kNameMax = 50;
constexpr std::size_t kTagsMax = 5;
constexpr std::size_t kTagMax = 60;
constexpr std::size_t kIconMax = 16;
constexpr std::int64_t kMinuteMs = 60'000;

// Requires the whole parameter to be a positive number: "12x", an empty text and an overflowing
// value fail in from_chars or the end check, and "-3" parses but fails the sign check. All get the
// same 404 as an unknown button.
std::int64_t buttonId(const http::Request& req) {
  const auto& text = req.param("id");
  std::int64_t id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size() || id <= 0) {
    http::refuse(404, "快捷按钮不存在", "QUICK_BUTTON_NOT_FOUND");
  }
  return id;
}

// "HH:mm" from 00:00 to 23:59 → minutes of the day; -1 otherwise.
int minuteOfDay(std::string_view text) {
  if (text.size() != 5 || text[2] != ':') return -1;
  for (int i : {0, 1, 3, 4}) {
    if (text[i] < '0' || text[i] > '9') return -1;
  }
  int hours = (text[0] - '0') * 10 + (text[1] - '0');
  int minutes = (text[3] - '0') * 10 + (text[4] - '0');
  if (hours > 23 || minutes > 59) return -1;
  return hours * 60 + minutes;
}

// An empty result means that optionalString found no value. An empty string sent by the client
// cannot be confused with that, since minuteOfDay gives -1 for it and it is refused.
std::string checkedTime(const http::Json& body, const char* field) {
  auto text = http::optionalString(body, field);
  if (!text) return {};
  if (minuteOfDay(*text) < 0) {
    http::refuse(400, std::string("字段 ") + field + " 应为 HH:mm（00:00–23:59）", "INVALID_TIME");
  }
  return *text;
}

// Applies the fields present in `body`; refuses a field that breaks the rules.
void applyFields(QuickButton& b, const http::Json& body) {
  // Fields are written into b one after another, so a refusal further down leaves it half changed.
  // Callers therefore store b after this function has returned.
  if (body.contains("name")) {
    std::string name(util::trim(http::requireString(body, "name")));
    if (name.empty()) http::refuse(400, "请填写名称", "NAME_REQUIRED");
    // Limits count UTF-8 characters, not bytes: 50 Chinese characters of three bytes each still
    // fit.
    if (util::utf8Length(name) > kNameMax) http::refuse(400, "名称最多 50 个字", "NAME_TOO_LONG");
    b.name = name;
  }
  if (auto icon = http::optionalString(body, "icon")) {
    std::string trimmed(util::trim(*icon));
    if (util::utf8Length(trimmed) > kIconMax) http::refuse(400, "图标过长", "INVALID_ICON");
    // A blank icon resets the button to the default one, unlike a blank name, which is refused.
    b.icon = trimmed.empty() ? "⚡" : trimmed;
  }
  if (const auto* tags = http::optionalArray(body, "tags")) {
    // The list is built apart and replaces the old tags as a whole, so an empty array clears them.
    std::vector<std::string> list;
    for (const auto& tag : *tags) {
      if (!tag.is_string()) http::refuse(400, "字段 tags 只能包含文本", "INVALID_TAGS");
      std::string text(util::trim(tag.get<std::string>()));
      while (!text.empty() && text.front() == '#')
        text.erase(0, 1);
      // A tag made up of '#' signs alone, such as "##", ends up empty here and is dropped without
      // an error.
      if (text.empty()) continue;
      if (util::utf8Length(text) > kTagMax)
        http::refuse(400, "每个标签最多 60 个字", "TAG_TOO_LONG");
      if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
    }
    // Counted after blanks and duplicates are gone, so six entries with one repeated still pass as
    // five.
    if (list.size() > kTagsMax) http::refuse(400, "最多选择5个标签", "TOO_MANY_TAGS");
    b.tags = std::move(list);
  }
  // Start and end are not compared here. An end before the start is a valid overnight range, and
  // equal times are refused when the button is used to record.
  if (auto start = checkedTime(body, "startTime"); !start.empty()) b.startTime = start;
  if (auto end = checkedTime(body, "endTime"); !end.empty()) b.endTime = end;
  if (auto use = http::optionalBool(body, "useTimeRange")) b.useTimeRange = *use;
  if (auto order = http::optionalInt(body, "sortOrder")) {
    if (*order < 0 || *order > 1'000'000) http::refuse(400, "字段 sortOrder 无效", "INVALID_ORDER");
    b.sortOrder = *order;
  }
  if (auto rating = http::optionalInt(body, "rating")) {
    if (*rating < 0 || *rating > 5) http::refuse(400, "评分应在 0 到 5 之间", "INVALID_RATING");
    b.rating = static_cast<int>(*rating);
  }
}

// Writes one complete object, so the writer must stand at a place for a value: after a key, as in
// buttonReply, or inside an array, as in listButtons.
void writeButton(http::JsonWriter& w, const QuickButton& b) {
  w.beginObject().field("id", b.id).field("icon", b.icon).field("name", b.name);
  w.key("tags").beginArray();
  for (const auto& tag : b.tags)
    w.value(tag);
  w.endArray();
  w.field("startTime", b.startTime)
      .field("endTime", b.endTime)
      .field("useTimeRange", b.useTimeRange)
      .field("sortOrder", b.sortOrder)
      .field("rating", b.rating)
      .endObject();
}

http::Response buttonReply(const QuickButton& b) {
  http::JsonWriter w;
  w.beginObject().key("button");
  writeButton(w, b);
  w.endObject();
  return http::okEnvelope(w.text());
}

// The instant at which the wall clock of `zone` shows `minute` on `date`. A
// minute skipped by a clock change falls on the instant after the jump.
std::int64_t wallClockInstant(const records::ZoneClock& zone, const records::CivilDate& date,
                              int minute) {
  // Milliseconds of the wall time read as if it were UTC; the zone's offsets are in seconds, hence
  // the factor 1000 below.
  std::int64_t local = records::daysFromCivil(date) * 86'400'000 + minute * kMinuteMs;
  // The first lookup uses the wall time as an instant and can land on the wrong side of a clock
  // change, so the offset is looked up again at the guess. With a change from +1 h to +2 h at
  // 01:00 UTC, wall time 01:30 first gets +2 h and the guess 23:30 UTC of the day before; there
  // the offset is +1 h, giving 00:30 UTC.
  std::int64_t guess = local - zone.offsetAt(local) * 1000LL;
  return local - zone.offsetAt(guess) * 1000LL;
}

http::Response listButtons(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  http::JsonWriter w;
  w.beginObject().key("buttons").beginArray();
  // list() returns its own vector, which the loop keeps alive after the temporary repository is
  // gone.
  for (const auto& b : QuickButtonRepository(*conn, req.userId).list())
    writeButton(w, b);
  w.endArray().endObject();
  return http::okEnvelope(w.text());
}

http::Response createButton(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  // applyFields skips absent fields, which suits a change but not a new button, so the name is
  // demanded here. The other fields fall back to the defaults of QuickButton.
  if (!body.contains("name")) http::refuse(400, "请填写名称", "NAME_REQUIRED");
  QuickButton b;
  applyFields(b, body);
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  QuickButtonRepository repo(*conn, req.userId);
  // The default position is the number of existing buttons: with three stored, the new one gets 3.
  // After deletions this can equal a position in use, and list() then orders the two by id.
  if (!body.contains("sortOrder")) b.sortOrder = static_cast<std::int64_t>(repo.list().size());
  b.id = repo.insert(b);
  tx.commit();
  return buttonReply(b);
}

http::Response changeButton(const app::Context& ctx, const http::Request& req) {
  auto id = buttonId(req);
  auto body = http::parseObject(req);
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  QuickButtonRepository repo(*conn, req.userId);
  auto stored = repo.find(id);
  if (!stored) http::refuse(404, "快捷按钮不存在", "QUICK_BUTTON_NOT_FOUND");
  // Starting from the stored row keeps the fields missing from the body, as update() writes them
  // all back. The read and the write share one transaction.
  applyFields(*stored, body);
  repo.update(*stored);
  tx.commit();
  return buttonReply(*stored);
}

http::Response deleteButton(const app::Context& ctx, const http::Request& req) {
  auto id = buttonId(req);
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  // A button of another account gives false as well, so the reply does not reveal that the id
  // exists.
  if (!QuickButtonRepository(*conn, req.userId).remove(id)) {
    http::refuse(404, "快捷按钮不存在", "QUICK_BUTTON_NOT_FOUND");
  }
  tx.commit();
  http::JsonWriter w;
  w.beginObject().field("id", id).endObject();
  return http::okEnvelope(w.text());
}

// Records the button's preset range on `date` of the account's zone; an end
// before the start runs into the next day. An overlap is a 409 from the
// records area's shared write checks.
http::Response recordFromButton(const app::Context& ctx, const http::Request& req) {
  auto id = buttonId(req);
  auto body = http::parseObject(req);
  auto dateText = http::requireString(body, "date");
  records::CivilDate date;
  if (!records::parsePlainDate(dateText, &date))
    http::refuse(400, "日期应为 YYYY-MM-DD", "INVALID_DATE");
  auto conn = ctx.db.connection();
  auto zone = records::accountZone(*conn, req.userId);
  db::Transaction tx(*conn);
  auto button = QuickButtonRepository(*conn, req.userId).find(id);
  if (!button) http::refuse(404, "快捷按钮不存在", "QUICK_BUTTON_NOT_FOUND");
  if (!button->useTimeRange) http::refuse(400, "这个快捷按钮没有预设时间段", "NO_TIME_RANGE");
  int startMinute = minuteOfDay(button->startTime);
  int endMinute = minuteOfDay(button->endTime);
  // Saving a button does not rule out equal times, so 09:00 to 09:00 is stopped here. It must not
  // reach the next-day rule below, which treats only a smaller end as overnight.
  if (startMinute < 0 || endMinute < 0 || startMinute == endMinute) {
    http::refuse(400, "预设时间段长度为 0，无法记录", "EMPTY_RANGE");
  }
  auto endDate = date;
  // 23:30 to 00:15 is 1410 to 15, so the end moves to the following date. Going through day
  // numbers also carries over month and year ends.
  if (endMinute < startMinute) endDate = records::civilFromDays(records::daysFromCivil(date) + 1);

  // The button is put into the form of a request body so that readNewRecord and createRecord
  // handle it like other record input. Start and end are converted separately, since the offset
  // may differ between them.
  http::Json wire = {{"startTime", util::isoUtc(wallClockInstant(*zone, date, startMinute))},
                     {"endTime", util::isoUtc(wallClockInstant(*zone, endDate, endMinute))},
                     {"content", button->name},
                     {"tags", button->tags},
                     {"rating", button->rating},
                     {"importSource", "quick_button"}};
  http::Json hierarchical = http::Json::array();
  for (const auto& tag : button->tags) {
    // A tag with a slash is a path such as "工作/会议"; it goes into this list and also stays in tags.
    if (tag.find('/') != std::string::npos) hierarchical.push_back(tag);
  }
  wire["hierarchicalTags"] = hierarchical;
  auto fields = records::readNewRecord(wire);
  auto saved = records::createRecord(*conn, req.userId, fields, *zone);
  tx.commit();

  http::JsonWriter w;
  w.beginObject().key("record");
  records::writeRecord(w, saved);
  w.key("dates").beginArray().value(records::formatDate(date));
  // Names the second day an overnight range touches. An end at 00:00 counts too: 23:00 to 00:00
  // lists both dates.
  if (!(endDate == date)) w.value(records::formatDate(endDate));
  w.endArray().endObject();
  return http::okEnvelope(w.text(), 201);
}

}  // namespace

void registerArea(app::Area& area) {
  area.addMigrations("quick_buttons", migrations());
  const auto& ctx = area.context;
  auto& r = area.routes;
  // The handler pointer is copied because the parameter ends with this call, while ctx refers to
  // the area's context itself. That context must outlive the registered routes.
  auto bind = [&ctx](http::Response (*handler)(const app::Context&, const http::Request&)) {
    return [&ctx, handler](const http::Request& req) { return handler(ctx, req); };
  };
  r.get("/quick-buttons", {}, bind(listButtons));
  r.post("/quick-buttons", {}, bind(createButton));
  r.put("/quick-buttons/:id", {}, bind(changeButton));
  r.del("/quick-buttons/:id", {}, bind(deleteButton));
  r.post("/quick-buttons/:id/record", {}, bind(recordFromButton));
}

}  // namespace velmoria::service::quick_buttons
