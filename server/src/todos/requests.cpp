#include "todos/requests.h"

#include "http/json.h"

namespace velmoria::service::todos {

namespace {

using http::Json;

[[noreturn]] void wrong(std::string_view field) {
  http::refuse(400, "字段 " + std::string(field) + " 格式不正确", "INVALID_FIELD");
}

// Points into `o`, which must outlive the result. A JSON null is still a member and gives a
// non-null pointer, so callers can tell it from a missing key.
const Json* member(const Json& o, std::string_view field) {
  auto it = o.find(field);
  return it == o.end() ? nullptr : &*it;
}

template <class T, class Read>
Clearable<T> clearable(const Json& o, std::string_view field, Read read) {
  const Json* v = member(o, field);
  // A missing key leaves the outer optional empty (keep the stored value), and null gives an outer
  // value with nothing inside (clear it). So {} keeps a color while {"color": null} removes it.
  if (!v) return std::nullopt;
  if (v->is_null()) return std::optional<T>();
  return std::optional<T>(read(*v, field));
}

std::string asString(const Json& v, std::string_view field) {
  if (!v.is_string()) wrong(field);
  return v.get<std::string>();
}

std::int64_t asInt(const Json& v, std::string_view field) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // A float passes if it survives the round trip through an integer: 3.0 is read as 3, while 3.5
    // turns into 3, differs and is refused.
    if (d == static_cast<double>(static_cast<std::int64_t>(d))) return static_cast<std::int64_t>(d);
  }
  wrong(field);
}

double asNumber(const Json& v, std::string_view field) {
  if (!v.is_number()) wrong(field);
  return v.get<double>();
}

std::vector<int> asIntList(const Json& v, std::string_view field) {
  if (!v.is_array() || v.size() > 64) wrong(field);
  std::vector<int> list;
  for (const auto& item : v)
    list.push_back(static_cast<int>(asInt(item, field)));
  return list;
}

std::vector<std::string> asStringList(const Json& v, std::string_view field) {
  if (!v.is_array() || v.size() > 64) wrong(field);
  std::vector<std::string> list;
  for (const auto& item : v)
    list.push_back(asString(item, field));
  return list;
}

// Plain optional members: null counts as absent.
template <class T, class Read>
std::optional<T> optional(const Json& o, std::string_view field, Read read) {
  const Json* v = member(o, field);
  if (!v || v->is_null()) return std::nullopt;
  return read(*v, field);
}

int asSmallInt(const Json& v, std::string_view field) {
  auto n = asInt(v, field);
  // Tested on the 64-bit value, before the cast could cut it down; a billion either way fits a
  // 32-bit int.
  if (n < -1'000'000'000 || n > 1'000'000'000) wrong(field);
  return static_cast<int>(n);
}

bool asBool(const Json& v, std::string_view field) {
  if (!v.is_boolean()) wrong(field);
  return v.get<bool>();
}

}  // namespace

TodoPatch readTodoPatch(const http::Request& req) {
  auto o = http::parseObject(req);
  TodoPatch p;
  p.title = optional<std::string>(o, "title", asString);
  p.description = clearable<std::string>(o, "description", asString);
  p.status = optional<std::string>(o, "status", asString);
  p.progress = optional<int>(o, "progress", asSmallInt);
  p.priority = optional<int>(o, "priority", asSmallInt);
  p.isImportant = optional<bool>(o, "isImportant", asBool);
  p.taskDate = clearable<std::string>(o, "taskDate", asString);
  p.plannedStartTime = clearable<std::string>(o, "plannedStartTime", asString);
  p.plannedEndTime = clearable<std::string>(o, "plannedEndTime", asString);
  p.scheduledTime = clearable<std::string>(o, "scheduledTime", asString);
  p.estimatedTime = clearable<double>(o, "estimatedTime", asNumber);
  p.completedAt = clearable<std::string>(o, "completedAt", asString);
  if (const Json* tags = member(o, "tags")) {
    // Null empties the list just as [] does; a missing key leaves `p.tags` unset, which lets the
    // single `tag` below take effect.
    p.tags = tags->is_null() ? std::vector<std::string>{} : asStringList(*tags, "tags");
  }
  p.tag = clearable<std::string>(o, "tag", asString);
  p.parentId = clearable<std::int64_t>(o, "parentId", asInt);
  p.level = optional<int>(o, "level", asSmallInt);
  p.sortOrder = optional<int>(o, "sortOrder", asSmallInt);
  p.isPinned = optional<bool>(o, "isPinned", asBool);
  p.isRecurring = optional<bool>(o, "isRecurring", asBool);
  p.repeatType = clearable<std::string>(o, "repeatType", asString);
  p.repeatDays = clearable<std::vector<int>>(o, "repeatDays", asIntList);
  p.repeatEndDate = clearable<std::string>(o, "repeatEndDate", asString);
  p.noteColor = optional<std::string>(o, "noteColor", asString);
  p.categoryId = clearable<std::int64_t>(o, "categoryId", asInt);
  p.weekDays = clearable<std::vector<int>>(o, "weekDays", asIntList);
  p.color = clearable<std::string>(o, "color", asString);
  p.viewDate = optional<std::string>(o, "viewDate", asString);
  return p;
}

RescheduleInput readReschedule(const http::Request& req) {
  auto o = http::parseObject(req);
  const Json* day = member(o, "taskDate");
  // The key is required even for a move to the inbox, which takes an explicit null, so a forgotten
  // field is not read as "no day".
  if (!day) http::refuse(400, "缺少字段 taskDate", "MISSING_FIELD");
  RescheduleInput in;
  if (!day->is_null()) in.taskDate = asString(*day, "taskDate");
  in.includeChildren = optional<bool>(o, "includeChildren", asBool).value_or(false);
  return in;
}

OverdueInput readOverdue(const http::Request& req) {
  auto o = http::parseObject(req);
  // Filled by position, and both members are strings: swapped calls would still compile and
  // exchange the two dates.
  return {http::requireString(o, "beforeDate"), http::requireString(o, "taskDate")};
}

BlockInput readBlock(const http::Request& req) {
  auto o = http::parseObject(req);
  return {http::optionalString(o, "taskDate"), http::requireString(o, "startTime"),
          http::requireString(o, "endTime")};
}

std::optional<std::string> readEndDate(const http::Request& req) {
  return http::optionalString(http::parseObject(req), "endDate");
}

std::string readCategoryName(const http::Request& req) {
  return http::requireString(http::parseObject(req), "name");
}

}  // namespace velmoria::service::todos
