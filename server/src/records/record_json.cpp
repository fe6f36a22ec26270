/*
 * Turns request JSON into checked record fields, those fields into the texts of a database row,
 * and stored records into reply JSON. A new body goes through readNewRecord, an update through
 * fieldsOf and then applyChanges; both pass the known fields to applyField and finish with
 * checkRecord. toRow then serializes the lists for the repository, and storedFrom can build the
 * reply record from that same row. Replies are written by appendRecord, which pastes the list
 * columns in as they stand, so textListJson, hierarchicalJson and readLocation have to produce
 * valid JSON.
 */
#include "records/record_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "http/json_writer.h"
#include "records/time_text.h"
#include "util/clock.h"
#include "util/text.h"

namespace velmoria::service::records {

namespace {

// Text limits are compared with util::utf8Length, not with the byte count; the two list limits
// count entries. kTagsMax applies to tags and hierarchicalTags separately, so a record may carry
// 50 of each.
constexpr std::size_t kContentMax = 5000;
constexpr std::size_t kTagsMax = 50;
constexpr std::size_t kTagMax = 200;
constexpr std::size_t kImagesMax = 30;
constexpr std::size_t kImageMax = 1000;

// Marked noreturn because readers such as readInstant end in this call with no return after it.
[[noreturn]] void bad(const std::string& where, const std::string& message) {
  http::refuse(400, where + message, "INVALID_RECORD");
}

// Keeps absent and null apart: nullptr means the key is missing, while an explicit null comes back
// as a pointer to a JSON null. applyChanges depends on this to leave a field alone or clear it.
// The pointer refers into `body`.
const http::Json* field(const http::Json& body, const char* name) {
  auto it = body.find(name);
  return it == body.end() ? nullptr : &*it;
}

// An integer is taken as milliseconds unchanged and a string goes through parseInstant. Anything
// else, including null and a fractional number such as 1.5, is refused.
std::int64_t readInstant(const http::Json& value, const std::string& where, const char* name) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) {
    if (auto ms = parseInstant(value.get<std::string>())) return *ms;
  }
  bad(where, std::string("字段 ") + name + " 不是有效的时间");
}

// Null reads as empty text. The UTF-8 check comes before the length check so that characters are
// counted in valid text; a text of exactly `max` still passes.
std::string readText(const http::Json& value, const std::string& where, const char* name,
                     std::size_t max) {
  if (value.is_null()) return {};
  if (!value.is_string()) bad(where, std::string("字段 ") + name + " 应为文本");
  auto text = value.get<std::string>();
  if (!util::isValidUtf8(text)) bad(where, std::string("字段 ") + name + " 含有无效字符");
  if (util::utf8Length(text) > max) {
    bad(where, std::string("字段 ") + name + " 过长（最多 " + std::to_string(max) + " 字）");
  }
  return text;
}

// "#工作 / 项目A" → "工作/项目A": leading hash signs and blanks around levels go.
std::string normalizeRecordTag(std::string_view raw) {
  auto text = util::trim(raw);
  // Strips a run of number signs of either width, so "##工作" becomes "工作". A blank ends the run, so
  // a sign after it stays part of the first level.
  for (;;) {
    if (!text.empty() && text.front() == '#') {
      text.remove_prefix(1);
    } else if (text.substr(0, 3) == "\xEF\xBC\x83") {  // full-width number sign
      text.remove_prefix(3);
    } else {
      break;
    }
  }
  std::string out;
  std::size_t from = 0;
  // `<=` lets the loop run once more when `from` equals the size, after a trailing slash or for an
  // empty text; substr then gives an empty level, which is skipped. "a//b/" yields the levels a,
  // empty, b, empty and comes out as "a/b".
  while (from <= text.size()) {
    auto slash = text.find('/', from);
    auto level = util::trim(text.substr(from, slash == std::string_view::npos ? text.npos : slash - from));
    if (!level.empty()) {
      if (!out.empty()) out += '/';
      out += level;
    }
    if (slash == std::string_view::npos) break;
    from = slash + 1;
  }
  return out;
}

// Length is checked after normalizing, so dropped signs and blanks do not count against the limit.
// The result may be empty, for example from "#/", and both callers skip such a tag.
std::string checkedTag(std::string_view raw, const std::string& where) {
  if (!util::isValidUtf8(raw)) bad(where, "标签含有无效字符");
  auto tag = normalizeRecordTag(raw);
  if (util::utf8Length(tag) > kTagMax) bad(where, "标签过长");
  if (tag.find_first_of("\r\n") != std::string::npos) bad(where, "标签不能包含换行");
  return tag;
}

std::vector<std::string> readTags(const http::Json& value, const std::string& where) {
  if (value.is_null()) return {};
  if (!value.is_array()) bad(where, "字段 tags 应为列表");
  std::vector<std::string> tags;
  for (const auto& item : value) {
    if (!item.is_string()) bad(where, "字段 tags 只能包含文本");
    auto tag = checkedTag(item.get<std::string>(), where);
    // Duplicates are compared in normalized form, so "#工作" and "工作" are kept once, in the place of
    // the first. The size limit below sees the list after this.
    if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
  if (tags.size() > kTagsMax) bad(where, "标签过多");
  return tags;
}

// Accepts both plain path strings and objects with a `full` key. Other keys of an object are
// ignored: the levels are derived from the path by splitTagPath, so they cannot disagree with it.
std::vector<HierarchicalTag> readHierarchicalField(const http::Json& value, const std::string& where) {
  if (value.is_null()) return {};
  if (!value.is_array()) bad(where, "字段 hierarchicalTags 应为列表");
  std::vector<HierarchicalTag> out;
  for (const auto& item : value) {
    const http::Json* full = &item;
    if (item.is_object()) {
      auto it = item.find("full");
      if (it == item.end()) bad(where, "hierarchicalTags 的每一项都需要 full");
      full = &*it;
    }
    if (!full->is_string()) bad(where, "hierarchicalTags 的 full 应为文本");
    auto path = checkedTag(full->get<std::string>(), where);
    if (path.empty()) continue;
    bool seen = std::any_of(out.begin(), out.end(), [&](const HierarchicalTag& h) { return h.full == path; });
    if (!seen) out.push_back(splitTagPath(path));
  }
  if (out.size() > kTagsMax) bad(where, "标签过多");
  return out;
}

std::vector<std::string> readImages(const http::Json& value, const std::string& where) {
  if (value.is_null()) return {};
  if (!value.is_array()) bad(where, "字段 images 应为列表");
  std::vector<std::string> images;
  for (const auto& item : value) {
    if (!item.is_string()) bad(where, "字段 images 只能包含文本");
    // Entries keep their order, duplicates and empty texts. A null entry is refused by the string
    // test above, although readText itself would read it as empty.
    images.push_back(readText(item, where, "images", kImageMax));
  }
  if (images.size() > kImagesMax) bad(where, "图片过多");
  return images;
}

int readRating(const http::Json& value, const std::string& where) {
  if (value.is_null()) return 0;
  // The range is tested on 64 bits before narrowing to int; otherwise 4294967299 could wrap to 3
  // and pass as a rating.
  if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 5) {
    bad(where, "字段 rating 应为 0 到 5 的整数");
  }
  return value.get<int>();
}

std::optional<std::int64_t> readTodoId(const http::Json& value, const std::string& where) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_number_integer() || value.get<std::int64_t>() <= 0) bad(where, "字段 todoId 无效");
  return value.get<std::int64_t>();
}

// Null and empty text both mean no source, so the column holds NULL rather than an empty string.
std::optional<std::string> readImportSource(const http::Json& value, const std::string& where) {
  auto text = readText(value, where, "importSource", 64);
  if (text.empty()) return std::nullopt;
  return text;
}

// Only the known fields of a location are kept, each checked.
std::optional<std::string> readLocation(const http::Json& value, const std::string& where) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_object()) bad(where, "字段 captureLocation 应为对象");
  // For fields that must be there: a missing key, a non-number and a value outside the inclusive
  // bounds are all refused. The optional accuracy is therefore tested for presence before it is
  // read.
  auto number = [&](const char* name, double lo, double hi) {
    auto it = value.find(name);
    if (it == value.end() || !it->is_number() || !std::isfinite(it->get<double>()) ||
        it->get<double>() < lo || it->get<double>() > hi) {
      bad(where, std::string("captureLocation 的 ") + name + " 无效");
    }
    return it->get<double>();
  };
  http::Json out = http::Json::object();
  // Coordinates are rounded to six decimals: 39.9087234 becomes 39908723.4, then 39908723, then
  // 39.908723.
  out["latitude"] = std::round(number("latitude", -90, 90) * 1e6) / 1e6;
  out["longitude"] = std::round(number("longitude", -180, 180) * 1e6) / 1e6;
  if (auto it = value.find("accuracy"); it != value.end() && !it->is_null()) {
    out["accuracy"] = std::llround(number("accuracy", 0, 1e7));
  } else {
    out["accuracy"] = nullptr;
  }
  if (auto it = value.find("label"); it != value.end() && !it->is_null()) {
    auto label = readText(*it, where, "captureLocation.label", 100);
    if (!label.empty()) out["label"] = label;
  }
  auto source = value.find("source");
  // The default covers a missing or null source; an empty text sent by the client stays empty.
  out["source"] = source != value.end() && !source->is_null()
                      ? readText(*source, where, "captureLocation.source", 20)
                      : std::string("browser");
  if (auto it = value.find("capturedAt"); it != value.end() && !it->is_null()) {
    // Either form that readInstant accepts is stored as the same UTC text.
    out["capturedAt"] = util::isoUtc(readInstant(*it, where, "captureLocation.capturedAt"));
  }
  return http::dump(out);
}

// The reader finishes before the assignment, so a refused value leaves its own field unchanged,
// though fields applied earlier keep their new values. A name without a branch here does nothing.
void applyField(RecordFields& f, const std::string& name, const http::Json& v, const std::string& where) {
  if (name == "startTime") {
    f.startMs = readInstant(v, where, "startTime");
  } else if (name == "endTime") {
    f.endMs = readInstant(v, where, "endTime");
  } else if (name == "content") {
    f.content = readText(v, where, "content", kContentMax);
  } else if (name == "tags") {
    f.tags = readTags(v, where);
  } else if (name == "hierarchicalTags") {
    f.hierarchicalTags = readHierarchicalField(v, where);
  } else if (name == "originalText") {
    f.originalText = readText(v, where, "originalText", kContentMax);
  } else if (name == "images") {
    f.images = readImages(v, where);
  } else if (name == "rating") {
    f.rating = readRating(v, where);
  } else if (name == "todoId") {
    f.todoId = readTodoId(v, where);
  } else if (name == "importSource") {
    f.importSource = readImportSource(v, where);
  } else if (name == "captureLocation") {
    f.captureLocationJson = readLocation(v, where);
  }
}

// Body keys outside this list are ignored. A new field needs both an entry here and a branch in
// applyField; the order decides which fault is reported first.
constexpr const char* kFields[] = {"startTime", "endTime", "content", "tags", "hierarchicalTags",
                                   "originalText", "images", "rating", "todoId", "importSource",
                                   "captureLocation"};

}  // namespace

RecordFields readNewRecord(const http::Json& body, const std::string& where) {
  if (!body.is_object()) bad(where, "记录应为对象");
  // A null time counts as missing here; readInstant would otherwise report it as an invalid time.
  for (const char* required : {"startTime", "endTime"}) {
    auto* v = field(body, required);
    if (!v || v->is_null()) bad(where, std::string("缺少字段 ") + required);
  }
  RecordFields fields;
  for (const char* name : kFields) {
    if (auto* v = field(body, name)) applyField(fields, name, *v, where);
  }
  checkRecord(fields, where);
  return fields;
}

void applyChanges(RecordFields& fields, const http::Json& body) {
  for (const char* name : kFields) {
    auto* v = field(body, name);
    if (!v) continue;
    // A null time cannot clear the record's bounds.
    if (v->is_null() && (std::string_view(name) == "startTime" || std::string_view(name) == "endTime")) {
      bad({}, std::string("字段 ") + name + " 不能为空");
    }
    applyField(fields, name, *v, {});
  }
  // The check needs the merged record. With 09:00 to 10:00 stored, a startTime of 10:30 alone is
  // refused, but passes together with an endTime of 11:00.
  checkRecord(fields);
}

// Zero length is refused too, matching the CHECK (end_time > start_time) of the records table, so
// the client gets a clear message instead of a database error.
void checkRecord(const RecordFields& fields, const std::string& where) {
  if (fields.endMs <= fields.startMs) bad(where, "结束时间必须晚于开始时间");
}

// The inverse of toRow for the fields a client may set. Lists are parsed back into values so that
// applyChanges can replace some of them and toRow can write the whole set again.
RecordFields fieldsOf(const StoredRecord& r) {
  RecordFields f;
  f.startMs = r.startMs;
  f.endMs = r.endMs;
  f.content = r.content;
  f.tags = readTextList(r.tagsJson);
  f.hierarchicalTags = readHierarchical(r.hierarchicalJson);
  f.originalText = r.originalText;
  f.images = readTextList(r.imagesJson);
  f.rating = r.rating;
  f.todoId = r.todoId;
  f.importSource = r.importSource;
  f.captureLocationJson = r.captureLocationJson;
  return f;
}

RecordRow toRow(const RecordFields& f) {
  RecordRow row;
  row.startMs = f.startMs;
  row.endMs = f.endMs;
  row.content = f.content;
  row.tagsJson = textListJson(f.tags);
  row.hierarchicalJson = hierarchicalJson(f.hierarchicalTags);
  // Derived from both tag lists and stored beside them. Tag search, tagTotals and untaggedCount
  // read this column, so it has to be rebuilt whenever either list changes.
  row.tagPathsJson = textListJson(recordTagList(f.tags, f.hierarchicalTags));
  row.originalText = f.originalText;
  row.imagesJson = textListJson(f.images);
  row.rating = f.rating;
  row.todoId = f.todoId;
  row.importSource = f.importSource;
  row.captureLocationJson = f.captureLocationJson;
  return row;
}

// Saves reading the row back after a write. tagPathsJson is left out because replies do not carry
// it.
StoredRecord storedFrom(std::int64_t id, std::int64_t userId, const RecordRow& row,
                        std::int64_t createdAt, std::int64_t updatedAt) {
  StoredRecord r;
  r.id = id;
  r.userId = userId;
  r.startMs = row.startMs;
  r.endMs = row.endMs;
  r.content = row.content;
  r.tagsJson = row.tagsJson;
  r.hierarchicalJson = row.hierarchicalJson;
  r.originalText = row.originalText;
  r.imagesJson = row.imagesJson;
  r.rating = row.rating;
  r.todoId = row.todoId;
  r.importSource = row.importSource;
  r.captureLocationJson = row.captureLocationJson;
  r.createdAt = createdAt;
  r.updatedAt = updatedAt;
  return r;
}

// Copies no text: the views point into `r`, which must outlive the result and stay unchanged
// meanwhile.
RecordView viewOf(const StoredRecord& r) {
  RecordView v;
  v.id = r.id;
  v.userId = r.userId;
  v.startMs = r.startMs;
  v.endMs = r.endMs;
  v.content = r.content;
  v.tagsJson = r.tagsJson;
  v.hierarchicalJson = r.hierarchicalJson;
  v.originalText = r.originalText;
  v.imagesJson = r.imagesJson;
  v.rating = r.rating;
  v.todoId = r.todoId;
  if (r.importSource) v.importSource = *r.importSource;
  if (r.captureLocationJson) v.captureLocationJson = *r.captureLocationJson;
  v.createdAt = r.createdAt;
  v.updatedAt = r.updatedAt;
  return v;
}

namespace {

void appendNumber(std::string& out, std::int64_t number) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room and its error code needs no check.
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

void appendInstant(std::string& out, std::int64_t ms) {
  char text[util::kIsoUtcMax];
  out.push_back('"');
  out.append(text, util::formatIsoUtc(ms, text));
  out.push_back('"');
}

// Fixed keys written as they are: a list of 200 records has 3,400 of them.
void appendRecord(std::string& out, const RecordView& r) {
  out += "{\"id\":";
  appendNumber(out, r.id);
  out += ",\"userId\":";
  appendNumber(out, r.userId);
  out += ",\"startTime\":";
  appendInstant(out, r.startMs);
  out += ",\"endTime\":";
  appendInstant(out, r.endMs);
  out += ",\"content\":";
  http::appendJsonString(out, r.content);
  // The list columns hold JSON the service wrote itself.
  out += ",\"tags\":";
  out += r.tagsJson;
  out += ",\"hierarchicalTags\":";
  out += r.hierarchicalJson;
  out += ",\"originalText\":";
  http::appendJsonString(out, r.originalText);
  out += ",\"images\":";
  out += r.imagesJson;
  out += ",\"rating\":";
  appendNumber(out, r.rating);
  out += ",\"todoId\":";
  if (r.todoId) {
    appendNumber(out, *r.todoId);
  } else {
    out += "null";
  }
  out += ",\"importSource\":";
  if (r.importSource) {
    http::appendJsonString(out, *r.importSource);
  } else {
    out += "null";
  }
  out += ",\"captureLocation\":";
  if (r.captureLocationJson) {
    // Already a JSON object as text, built by readLocation; quoting it would turn it into a string
    // in the reply.
    out += *r.captureLocationJson;
  } else {
    out += "null";
  }
  out += ",\"duration\":";
  // Whole minutes, rounded to the nearest: 90000 ms gives 120000 / 60000 = 2, 89999 ms gives 1,
  // and less than 30 seconds gives 0. The end lies after the start, so the sum is positive.
  appendNumber(out, (r.endMs - r.startMs + 30000) / 60000);
  out += ",\"createdAt\":";
  appendInstant(out, r.createdAt);
  out += ",\"updatedAt\":";
  appendInstant(out, r.updatedAt);
  out += '}';
}

}  // namespace

void writeRecord(http::JsonWriter& w, const RecordView& r) {
  w.rawWith([&r](std::string& out) { appendRecord(out, r); });
}

// Going through the view gives single records and list rows the same wire form.
void writeRecord(http::JsonWriter& w, const StoredRecord& r) { writeRecord(w, viewOf(r)); }

std::vector<std::string> readTextList(std::string_view json) {
  // With exceptions turned off, malformed text parses to a discarded value, which is not an array
  // and so ends as an empty list.
  auto value = http::Json::parse(json, nullptr, false);
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const auto& item : value) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

std::vector<HierarchicalTag> readHierarchical(std::string_view json) {
  auto value = http::Json::parse(json, nullptr, false);
  std::vector<HierarchicalTag> out;
  if (!value.is_array()) return out;
  for (const auto& item : value) {
    auto it = item.is_object() ? item.find("full") : item.end();
    // Only `full` is read back; the levels are split from it again, as they were for the request.
    // Entries without a text `full` are skipped.
    if (item.is_object() && it != item.end() && it->is_string()) out.push_back(splitTagPath(it->get<std::string>()));
  }
  return out;
}

// An empty list has to come out as exactly "[]", the text untaggedCount compares with.
std::string textListJson(const std::vector<std::string>& list) { return http::dump(http::Json(list)); }

std::string hierarchicalJson(const std::vector<HierarchicalTag>& tags) {
  // Starts as an explicit array so that no tags gives "[]" and not null. Levels that a path lacks
  // are left out of its entry below.
  auto out = http::Json::array();
  for (const auto& t : tags) {
    http::Json entry = {{"full", t.full}, {"primary", t.primary}};
    if (!t.secondary.empty()) entry["secondary"] = t.secondary;
    if (!t.tertiary.empty()) entry["tertiary"] = t.tertiary;
    out.push_back(std::move(entry));
  }
  return http::dump(out);
}

// Uses the same dump as the stored lists, then cuts the outer quotes, so that a text search in
// those columns finds the path: a"b is dumped with six characters, and the middle four, a\"b,
// remain.
std::string jsonEscaped(std::string_view text) {
  auto quoted = http::dump(http::Json(std::string(text)));
  return quoted.substr(1, quoted.size() - 2);
}

}  // namespace velmoria::service::records
