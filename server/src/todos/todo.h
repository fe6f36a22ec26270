// A todo as stored, and the per-day state of a repeating one. Shared by the
// repository, the day lists and the reply writer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "todos/calendar.h"
#include "todos/recurrence.h"

namespace velmoria::service::todos {

struct Todo {
  std::int64_t id = 0;
  std::string title;
  std::string description;
  std::string status = "pending";
  int progress = 0;
  int priority = 3;
  bool isImportant = false;
  std::optional<std::string> taskDate;
  std::optional<std::string> plannedStartTime;
  std::optional<std::string> plannedEndTime;
  std::optional<std::string> scheduledTime;
  double estimatedTime = 0;
  double actualTime = 0;  // hours, from linked time records; never written
  std::optional<std::int64_t> completedAt;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::string tagsJson = "[]";          // JSON list of tag paths, written by the service
  std::optional<std::string> firstTag;  // the older single `tag`
  std::optional<std::int64_t> parentId;
  std::optional<std::string> parentTitle;
  int level = 0;
  int sortOrder = 0;
  bool isPinned = false;
  bool isRecurring = false;
  std::optional<std::string> repeatType;  // null, "weekly", "monthly", "quarterly"
  std::uint8_t repeatMask = 0;            // weekdays of a weekly series
  std::optional<std::string> repeatEndDate;
  // A stopped series keeps its rule: its days before `stoppedOn` are history.
  bool wasRecurring = false;
  std::optional<std::string> seriesStart;
  std::optional<std::string> stoppedOn;
  std::string noteColor = "yellow";
  std::optional<std::int64_t> categoryId;
  std::optional<std::string> weekDaysJson;  // JSON list of indexes 0..6
  std::optional<std::string> color;
};

// One day of a series whose state differs from the series' own: completed,
// or marked in progress or cancelled on that day only.
struct Occurrence {
  DayNumber day = 0;
  std::string status;
  std::optional<std::int64_t> completedAt;
};

// Per-day states of the series, keyed by todo id, days ascending.
using OccurrenceMap = std::map<std::int64_t, std::vector<Occurrence>>;
// The last completed day of each series that has one.
using LastCompletedMap = std::map<std::int64_t, DayNumber>;

const std::vector<Occurrence>* statesOf(const OccurrenceMap& states, std::int64_t todoId);
const Occurrence* stateOn(const std::vector<Occurrence>* states, DayNumber day);

// The rule of an active series, or the history part of a stopped one.
std::optional<SeriesRule> activeRule(const Todo& todo);
std::optional<SeriesRule> historyRule(const Todo& todo);
// Series-related todos carry completedDates; the client never counts them overdue.
bool isSeriesRelated(const Todo& todo);

}  // namespace velmoria::service::todos
