#include "todos/todo_changes.h"

#include <algorithm>
#include <cmath>

#include "http/json_writer.h"
#include "http/message.h"
#include "todos/local_time.h"
#include "util/text.h"

namespace velmoria::service::todos {

namespace {

constexpr std::size_t kTitleMax = 500;
constexpr std::size_t kDescriptionMax = 5000;
constexpr std::size_t kTagsMax = 10;
constexpr std::size_t kTagMax = 50;
constexpr std::size_t kTimeTextMax = 64;
constexpr std::string_view kNoteColors[] = {"yellow", "white",  "green", "purple",
                                            "red",    "orange", "blue",  "pink"};

[[noreturn]] void bad(std::string message) {
  http::refuse(400, std::move(message), "INVALID_FIELD");
}

std::string checkedTitle(const std::string& title) {
  // Trimming serves only this test; the title is stored as sent, outer spaces included, and those
  // count towards the limit.
  if (util::trim(title).empty()) bad("请输入任务标题");
  if (util::utf8Length(title) > kTitleMax) bad("任务标题不能超过500个字符");
  return title;
}

std::optional<std::string> checkedDay(const std::optional<std::string>& text, const char* field) {
  // Null and empty text both mean "no day".
  if (!text || text->empty()) return std::nullopt;
  if (!parseDay(*text)) bad(std::string("日期格式不正确：") + field);
  return text;
}

// Planned and due times: an empty text clears; anything else must read as a time.
std::optional<std::string> checkedTime(const std::optional<std::string>& text, const char* field,
                                       bool timeOfDayAllowed) {
  if (!text || util::trim(*text).empty()) return std::nullopt;
  if (text->size() > kTimeTextMax) bad(std::string("时间格式不正确：") + field);
  // Text shaped like "09:30" is a time of day, accepted for `scheduledTime` alone; planned times
  // must pass `parseInstant`.
  bool timeOfDay = text->size() == 5 && (*text)[2] == ':';
  if (timeOfDay && timeOfDayAllowed) return text;
  if (!parseInstant(*text)) bad(std::string("时间格式不正确：") + field);
  return text;
}

std::string tagsJsonOf(const std::vector<std::string>& tags, std::optional<std::string>* first) {
  std::vector<std::string> kept;
  for (const auto& raw : tags) {
    std::string tag(util::trim(raw));
    if (tag.empty()) continue;
    if (util::utf8Length(tag) > kTagMax) bad("单个标签不能超过50个字符");
    // Duplicates are compared after trimming, and the limit below counts what is left: eleven tags
    // with one repeated still pass.
    if (std::find(kept.begin(), kept.end(), tag) == kept.end()) kept.push_back(tag);
  }
  if (kept.size() > kTagsMax) bad("标签最多10个");
  http::JsonWriter w;
  w.beginArray();
  for (const auto& tag : kept)
    w.value(tag);
  w.endArray();
  *first = kept.empty() ? std::nullopt : std::optional<std::string>(kept.front());
  return w.take();
}

std::string weekDaysJsonOf(std::vector<int> days) {
  for (int d : days) {
    if (d < 0 || d > 6) bad("weekDays 应为 0 到 6 的整数");
  }
  // `unique` drops only equal neighbours, hence the sort first: 3, 1, 3 is stored as [1,3].
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  http::JsonWriter w;
  w.beginArray();
  for (int d : days)
    w.value(d);
  w.endArray();
  return w.take();
}

template <class T>
void assign(std::optional<T>& target, const Clearable<T>& value) {
  if (value) target = *value;
}

// Every field but the status and its companions, and the series switch.
void applyFields(TodoRepository& repo, Todo& t, const TodoPatch& p) {
  if (p.title) t.title = checkedTitle(*p.title);
  if (p.description) {
    auto text = p.description->value_or("");
    if (util::utf8Length(text) > kDescriptionMax) bad("任务描述不能超过5000个字符");
    t.description = text;
  }
  if (p.priority) {
    if (*p.priority < 1 || *p.priority > 5) bad("优先级应为 1 到 5");
    t.priority = *p.priority;
  }
  if (p.isImportant) t.isImportant = *p.isImportant;
  if (p.taskDate) t.taskDate = checkedDay(*p.taskDate, "taskDate");
  if (p.plannedStartTime)
    t.plannedStartTime = checkedTime(*p.plannedStartTime, "plannedStartTime", false);
  if (p.plannedEndTime) t.plannedEndTime = checkedTime(*p.plannedEndTime, "plannedEndTime", false);
  if (p.scheduledTime) t.scheduledTime = checkedTime(*p.scheduledTime, "scheduledTime", true);
  if (p.estimatedTime) {
    double hours = p.estimatedTime->value_or(0);
    // NaN would slip through both range comparisons, so finiteness is tested separately.
    if (!std::isfinite(hours) || hours < 0 || hours > 999) bad("预估时间应在 0 到 999 小时之间");
    t.estimatedTime = hours;
  }
  // When both are sent, `tags` wins over the single `tag`. Either way the list and `firstTag` are
  // set together and stay in step.
  if (p.tags) {
    t.tagsJson = tagsJsonOf(*p.tags, &t.firstTag);
  } else if (p.tag) {
    auto one = p.tag->value_or("");
    t.tagsJson =
        tagsJsonOf(one.empty() ? std::vector<std::string>{} : std::vector{one}, &t.firstTag);
  }
  if (p.level) {
    if (*p.level < 0 || *p.level > 16) bad("level 超出范围");
    t.level = *p.level;
  }
  if (p.sortOrder) t.sortOrder = *p.sortOrder;
  if (p.isPinned) t.isPinned = *p.isPinned;
  if (p.repeatType) {
    const auto& type = *p.repeatType;
    if (type && !type->empty() && !repeatKindFrom(std::string_view(*type))) bad("不支持的重复类型");
    t.repeatType = type && !type->empty() ? type : std::nullopt;
  }
  // Counted 1 to 7 and kept as a bit mask, unlike `weekDays` below, which runs 0 to 6 and is kept
  // as JSON. Null acts as an empty list.
  if (p.repeatDays) {
    auto days = p.repeatDays->value_or(std::vector<int>{});
    for (int d : days) {
      if (d < 1 || d > 7) bad("repeatDays 应为 1 到 7 的整数");
    }
    t.repeatMask = weekdayMaskOf(days);
  }
  if (p.repeatEndDate) t.repeatEndDate = checkedDay(*p.repeatEndDate, "repeatEndDate");
  if (p.noteColor) {
    if (std::find(std::begin(kNoteColors), std::end(kNoteColors), *p.noteColor) ==
        std::end(kNoteColors)) {
      bad("不支持的便签颜色");
    }
    t.noteColor = *p.noteColor;
  }
  if (p.categoryId) {
    // Null skips the lookup and removes the category. The lookup sees the user's own categories
    // only, so another account's id is refused as missing.
    if (*p.categoryId && !repo.categoryExists(**p.categoryId)) {
      http::refuse(404, "分类不存在", "CATEGORY_NOT_FOUND");
    }
    t.categoryId = *p.categoryId;
  }
  if (p.weekDays) {
    t.weekDaysJson = *p.weekDays ? std::optional(weekDaysJsonOf(**p.weekDays)) : std::nullopt;
  }
  if (p.color) {
    if (*p.color && !p.color->value().empty() && !util::isHexColor(**p.color)) {
      bad("颜色格式不正确");
    }
    t.color = *p.color && !p.color->value().empty() ? *p.color : std::nullopt;
  }
  if (p.parentId) {
    if (*p.parentId) {
      std::int64_t parentId = **p.parentId;
      if (parentId == t.id) bad("任务不能成为自己的子任务");
      auto parent = repo.find(parentId);
      if (!parent) http::refuse(404, "父任务不存在", "TODO_NOT_FOUND");
      // One level of subtasks: a subtask is never a parent.
      if (parent->parentId) bad("子任务下不能再添加子任务");
      if (t.id && !repo.childIds(t.id).empty()) bad("有子任务的任务不能成为子任务");
      t.parentId = parentId;
      t.parentTitle = parent->title;
      // The level follows the parent (a parent at 0 gives 1) unless the patch sets one itself.
      if (!p.level) t.level = parent->level + 1;
    } else {
      t.parentId.reset();
      t.parentTitle.reset();
      if (!p.level) t.level = 0;
    }
  }
}

std::optional<std::int64_t> requestedCompletion(const TodoPatch& p) {
  // Absent, null and empty all give nothing, and the callers then fall back to the current time.
  if (!p.completedAt || !*p.completedAt || p.completedAt->value().empty()) return std::nullopt;
  auto instant = parseInstant(**p.completedAt);
  if (!instant) bad("完成时间格式不正确");
  return instant;
}

// The status table of the client, applied where the client left out the
// companions. An already completed todo keeps its completion time.
void applyStatus(Todo& t, const TodoPatch& p, std::int64_t now) {
  // The old values are kept aside because `t` is overwritten below while the transitions still
  // compare against them.
  const std::string before = t.status;
  const int progressBefore = t.progress;
  if (p.status && !isStatus(*p.status)) bad("不支持的任务状态");
  const std::string after = p.status.value_or(before);
  // Read whatever the new status is, so a malformed time is refused even if it would not be used.
  auto asked = requestedCompletion(p);
  if (p.progress) {
    if (*p.progress < 0 || *p.progress > 100) bad("进度应为 0 到 100");
    t.progress = *p.progress;
  }
  t.status = after;
  if (after == "completed") {
    if (before != "completed" || !t.completedAt) t.completedAt = asked.value_or(now);
    if (!p.progress && before != "completed") t.progress = 100;
    return;
  }
  t.completedAt.reset();
  if (after == before || p.progress) return;
  if (after == "pending") t.progress = 0;
  if (after == "in-progress") {
    if (before == "pending" && progressBefore == 0) t.progress = 5;
    if (before == "completed" || before == "cancelled") t.progress = 50;
  }
}

// Turns the series switch: starting keeps earlier history, stopping without a
// viewed day stops on the series' own day.
void applySeriesSwitch(Todo& t, const TodoPatch& p, const std::string& zone, std::int64_t now) {
  // `updateTodo` ends a series before calling this, so by then the flags agree and only a start
  // gets past this line.
  if (!p.isRecurring || *p.isRecurring == t.isRecurring) return;
  if (*p.isRecurring) {
    // A series needs a first day, without which `activeRule` yields nothing; today in the user's
    // zone fills the gap.
    if (!t.taskDate) t.taskDate = formatDay(localDayOf(zone, now));
    t.isRecurring = true;
    t.wasRecurring = false;
    t.seriesStart.reset();
    t.stoppedOn.reset();
  }
}

bool isSeriesDay(const Todo& t, DayNumber day, const std::vector<Occurrence>* states,
                 bool* historical) {
  if (auto rule = activeRule(t)) {
    *historical = false;
    // A stored state counts even where the rule no longer falls on that day, so such a day can
    // still be edited.
    return occursOn(*rule, day) || stateOn(states, day);
  }
  if (auto rule = historyRule(t)) {
    *historical = true;
    // `historyRule` sets `lastDay` whenever it returns a rule, so the dereference holds. States
    // after that day do not count as history.
    return occursOn(*rule, day) || (stateOn(states, day) && day < *rule->lastDay + 1);
  }
  return false;
}

void changeOneDay(TodoRepository& repo, const Todo& t, DayNumber day, const TodoPatch& p,
                  std::int64_t now) {
  if (!isStatus(*p.status)) bad("不支持的任务状态");
  // Pending is represented by having no stored state for the day.
  if (*p.status == "pending") {
    repo.removeOccurrence(t.id, day);
    return;
  }
  Occurrence o{day, *p.status, std::nullopt};
  if (*p.status == "completed") o.completedAt = requestedCompletion(p).value_or(now);
  repo.putOccurrence(t.id, o);
}

}  // namespace

bool isStatus(std::string_view status) {
  return status == "pending" || status == "in-progress" || status == "completed" ||
         status == "cancelled";
}

std::optional<std::vector<std::string>> parseStatusList(std::string_view text) {
  std::vector<std::string> list;
  while (!text.empty()) {
    auto comma = text.find(',');
    auto part = util::trim(text.substr(0, comma));
    // Blank parts are skipped, so "pending,,completed" gives two entries; a text with no entries
    // gives nullopt rather than an empty list.
    if (!part.empty()) {
      if (!isStatus(part)) http::refuse(400, "不支持的任务状态", "INVALID_STATUS");
      list.emplace_back(part);
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (list.empty()) return std::nullopt;
  return list;
}

Todo createTodo(TodoRepository& repo, const TodoPatch& patch, const std::string& zone,
                std::int64_t now) {
  if (!patch.title) bad("请输入任务标题");
  Todo t;
  t.createdAt = now;
  t.updatedAt = now;
  applyFields(repo, t, patch);
  applySeriesSwitch(t, patch, zone, now);
  applyStatus(t, patch, now);
  // The id exists only from here on; the steps above work with 0.
  t.id = repo.insert(t);
  return t;
}

void updateTodo(TodoRepository& repo, Todo& t, const TodoPatch& patch, const std::string& zone,
                std::int64_t now) {
  std::optional<DayNumber> viewDay;
  if (patch.viewDate && !patch.viewDate->empty()) {
    viewDay = parseDay(*patch.viewDate);
    if (!viewDay) bad("日期格式不正确：viewDate");
  }
  // `patch` stays whole for the checks below, while `rest` loses whatever has already been dealt
  // with.
  TodoPatch rest = patch;
  if (patch.status && viewDay) {
    auto states = repo.occurrencesOf({t.id});
    bool historical = false;
    if (isSeriesDay(t, *viewDay, statesOf(states, t.id), &historical)) {
      changeOneDay(repo, t, *viewDay, patch, now);
      // The day's change stays with the day; the series keeps its own state.
      rest.status.reset();
      rest.progress.reset();
      rest.completedAt.reset();
    } else if (t.isRecurring) {
      bad("该日期没有这项重复任务");
    }
  }
  // Editors send back the day of the occurrence they show. A later day the
  // series already falls on is that echo, not a new first day: taking it
  // would drop every earlier day, completed ones included, from the lists.
  if (t.isRecurring && patch.taskDate && *patch.taskDate) {
    auto rule = activeRule(t);
    auto echoed = parseDay(**patch.taskDate);
    // With a weekly Monday series starting on the 6th, the 13th is ignored as an echo; Tuesday the
    // 14th or any day before the 6th does move the start.
    if (rule && echoed && *echoed > rule->firstDay && occursOn(*rule, *echoed)) {
      rest.taskDate.reset();
    }
  }
  // Must come before `applyFields`, since `endRecurrence` takes the series start from the
  // unmodified `taskDate`. It also comes after the day change above, so a status sent along with
  // the stop is picked up from the stored day.
  if (patch.isRecurring && !*patch.isRecurring && t.isRecurring) {
    auto today =
        viewDay.value_or(parseDay(t.taskDate.value_or("")).value_or(localDayOf(zone, now)));
    endRecurrence(repo, t, today, now);
  }
  applyFields(repo, t, rest);
  applySeriesSwitch(t, rest, zone, now);
  applyStatus(t, rest, now);
  // Catches a patch that clears the day of a running series.
  if (t.isRecurring && !t.taskDate) bad("重复任务需要开始日期");
  t.updatedAt = now;
  repo.update(t);
}

void endRecurrence(TodoRepository& repo, Todo& t, DayNumber endDay, std::int64_t now) {
  if (!t.isRecurring) http::refuse(400, "该任务不是进行中的重复任务", "NOT_RECURRING");
  auto states = repo.occurrencesOf({t.id});
  // Points into `states`, which must stay alive until the values are copied out below.
  const Occurrence* own = stateOn(statesOf(states, t.id), endDay);
  // The stopped day becomes the todo itself, carrying that day's state.
  std::string status = t.status == "completed" ? "pending" : t.status;
  std::optional<std::int64_t> completedAt;
  int progress = t.status == "completed" ? 0 : t.progress;
  if (own) {
    status = own->status;
    completedAt = own->completedAt;
    if (status == "completed") progress = 100;
  }
  // The start is saved before `taskDate` is overwritten with the stopped day; `historyRule` needs
  // both ends.
  t.seriesStart = t.taskDate;
  t.stoppedOn = formatDay(endDay);
  t.taskDate = formatDay(endDay);
  t.isRecurring = false;
  t.wasRecurring = true;
  t.status = status;
  t.progress = progress;
  t.completedAt = status == "completed" ? completedAt.value_or(now) : std::optional<std::int64_t>();
  t.updatedAt = now;
  repo.removeOccurrencesFrom(t.id, endDay);
  repo.update(t);
}

}  // namespace velmoria::service::todos
