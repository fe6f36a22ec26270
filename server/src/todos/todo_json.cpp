#include "todos/todo_json.h"

#include "todos/local_time.h"
#include "util/clock.h"

namespace velmoria::service::todos {

namespace {

// An absent instant still writes its key, with null, so the reply keeps the same set of fields.
void writeInstant(http::JsonWriter& w, std::string_view name,
                  const std::optional<std::int64_t>& ms) {
  w.key(name);
  if (ms) {
    w.value(util::isoUtc(*ms));
  } else {
    w.null();
  }
}

}  // namespace

// Text with a zone is moved as an instant, in days of 86,400,000 ms, and comes back in UTC form.
// Text without one keeps everything after its tenth character and only its date changes:
// "2024-01-30T09:00" moved by 3 becomes "2024-02-02T09:00". Text that cannot be parsed is returned
// unchanged.
std::optional<std::string> shiftPlannedTime(const std::optional<std::string>& text, int days) {
  if (!text || days == 0 || text->size() < 10) return text;
  if (carriesZone(*text)) {
    auto instant = parseInstant(*text);
    if (!instant) return text;
    return util::isoUtc(*instant + static_cast<std::int64_t>(days) * 86'400'000);
  }
  auto day = parseDay(std::string_view(*text).substr(0, 10));
  if (!day) return text;
  return formatDay(*day + days) + text->substr(10);
}

// Negative when `day` lies before the planned day. A missing or unreadable start gives 0, which
// leaves the times where they are.
int daysToPlannedDay(const std::optional<std::string>& plannedStart, DayNumber day,
                     const std::string& zone) {
  if (!plannedStart) return 0;
  auto planned = dayOfPlannedTime(*plannedStart, zone);
  return planned ? day - *planned : 0;
}

void writeTodoRow(http::JsonWriter& w, const TodoRow& row, const OccurrenceMap& states,
                  const LastCompletedMap* lastCompleted) {
  const Todo& t = *row.todo;
  // Measured from the planned time's own day: an editor may write back the
  // times of the day it showed, and the series' days must not drift.
  static const std::string kDefaultZone = "Asia/Shanghai";
  int shift =
      row.day ? daysToPlannedDay(t.plannedStartTime, *row.day, row.zone ? *row.zone : kDefaultZone)
              : 0;
  w.beginObject();
  w.field("id", t.id).field("title", t.title).field("description", t.description);
  w.field("status", row.status).field("progress", row.progress);
  w.field("priority", t.priority).field("isImportant", t.isImportant);
  w.key("taskDate");
  if (row.day) {
    w.value(formatDay(*row.day));
  } else {
    w.value(t.taskDate);
  }
  w.field("plannedStartTime", shiftPlannedTime(t.plannedStartTime, shift));
  // The end moves by the start's shift, not by its own day, so a span over midnight keeps its
  // length: 23:00 on the 1st to 01:00 on the 2nd, shown on the 5th, ends on the 6th.
  w.field("plannedEndTime", shiftPlannedTime(t.plannedEndTime, shift));
  w.field("scheduledTime", t.scheduledTime);
  w.field("estimatedTime", t.estimatedTime).field("actualTime", t.actualTime);
  writeInstant(w, "completedAt", row.completedAt);
  writeInstant(w, "createdAt", t.createdAt);
  writeInstant(w, "updatedAt", t.updatedAt);
  // Raw text goes into the reply as it is, so tagsJson, like weekDaysJson below, must already be
  // valid JSON.
  w.key("tags").raw(t.tagsJson);
  w.field("tag", t.firstTag.value_or(""));
  w.field("parentId", t.parentId).field("level", t.level);
  if (t.parentTitle) w.key("parent").beginObject().field("title", *t.parentTitle).endObject();
  w.field("sortOrder", t.sortOrder).field("isPinned", t.isPinned);
  w.field("isRecurring", t.isRecurring && !row.historical);
  w.field("repeatType", t.repeatType);
  w.key("repeatDays").beginArray();
  for (int d : weekdaysOf(t.repeatMask))
    w.value(d);
  w.endArray();
  w.field("repeatEndDate", t.repeatEndDate);
  w.field("noteColor", t.noteColor).field("categoryId", t.categoryId);
  w.key("weekDays");
  if (t.weekDaysJson) {
    w.raw(*t.weekDaysJson);
  } else {
    w.null();
  }
  w.field("color", t.color);
  // Only series carry these: the client reads their presence as "part of a series".
  if (isSeriesRelated(t)) {
    std::optional<DayNumber> last;
    w.key("completedDates").beginArray();
    if (const auto* own = statesOf(states, t.id)) {
      for (const auto& o : *own) {
        if (o.status != "completed") continue;
        w.value(formatDay(o.day));
        // The last completed entry in list order wins, so this is the latest day only while the
        // states are sorted by day.
        last = o.day;
      }
    }
    w.endArray();
    // A given map overrides the day found above, even when it has no entry for this series; the
    // field is then left out.
    if (lastCompleted) {
      auto found = lastCompleted->find(t.id);
      last = found == lastCompleted->end() ? std::nullopt : std::optional(found->second);
    }
    if (last) w.field("lastCompletedDate", formatDay(*last));
  }
  if (row.day) {
    w.field("viewDate", formatDay(*row.day));
    w.field("_isRecurringInstance", true);
    w.field("_isHistoricalRecurringInstance", row.historical);
  }
  if (t.wasRecurring) w.field("_wasRecurring", true);
  if (row.completionDate) w.field("completionDate", *row.completionDate);
  w.endObject();
}

void writeTodoRows(http::JsonWriter& w, const std::vector<TodoRow>& rows,
                   const OccurrenceMap& states, const LastCompletedMap* lastCompleted) {
  w.beginArray();
  for (const auto& row : rows)
    writeTodoRow(w, row, states, lastCompleted);
  w.endArray();
}

void writeBlock(http::JsonWriter& w, const ScheduleBlock& b) {
  w.beginObject();
  w.field("id", b.id).field("todoId", b.todoId).field("taskDate", b.taskDate);
  w.field("startTime", util::isoUtc(b.startMs)).field("endTime", util::isoUtc(b.endMs));
  w.endObject();
}

void writeCategory(http::JsonWriter& w, const InboxCategory& c) {
  w.beginObject().field("id", c.id).field("name", c.name).endObject();
}

}  // namespace velmoria::service::todos
