// The rows of a stretch of days as every reader of days sees them (the day
// and range lists, the calendar feed): the todos placed there and every day
// of a series in it, with the series' day states. The rows point into the
// todo lists held beside them, so the whole set travels together.
#pragma once

#include <string>
#include <vector>

#include "todos/day_lists.h"
#include "todos/repository.h"

namespace velmoria::service::todos {

struct DayRows {
  std::vector<Todo> placed;
  std::vector<Todo> series;  // active and stopped; a stopped one's stop day is among `placed`
  std::vector<std::int64_t> seriesIds;
  OccurrenceMap states;
  std::vector<TodoRow> rows;
};

// The ids of the todos that are or were series.
std::vector<std::int64_t> seriesIds(const std::vector<Todo>& todos);

DayRows readDayRows(TodoRepository& repo, DayNumber from, DayNumber to, const StatusFilter& filter,
                    const std::string& zone);

}  // namespace velmoria::service::todos
