// Reply shapes of the todo area, written straight into the reply text.
#pragma once

#include <vector>

#include "http/json_writer.h"
#include "todos/day_lists.h"
#include "todos/repository.h"

namespace velmoria::service::todos {

// `states` holds the series' day states; a list of some days passes only
// those days' states and, in `lastCompleted`, each series' last completed day,
// so that a week does not carry a year of completed days per row.
void writeTodoRow(http::JsonWriter& w, const TodoRow& row, const OccurrenceMap& states,
                  const LastCompletedMap* lastCompleted = nullptr);
void writeTodoRows(http::JsonWriter& w, const std::vector<TodoRow>& rows,
                   const OccurrenceMap& states, const LastCompletedMap* lastCompleted = nullptr);
void writeBlock(http::JsonWriter& w, const ScheduleBlock& block);
void writeCategory(http::JsonWriter& w, const InboxCategory& category);

// A series day carries the series' planned times moved onto that day.
std::optional<std::string> shiftPlannedTime(const std::optional<std::string>& text, int days);
// Days from the day of `plannedStart` (in `zone` when it carries one) to `day`.
int daysToPlannedDay(const std::optional<std::string>& plannedStart, DayNumber day,
                     const std::string& zone);

}  // namespace velmoria::service::todos
