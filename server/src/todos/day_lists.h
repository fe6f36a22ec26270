// Turns stored todos into the rows a list shows: series expanded into their
// days with each day's own status, stopped series into their history, and
// the status filter applied to what each row says.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "todos/todo.h"

namespace velmoria::service::todos {

struct TodoRow {
  const Todo* todo = nullptr;
  std::optional<DayNumber> day;  // set on one day's occurrence of a series
  bool historical = false;       // the day belongs to a stopped series
  std::string status;
  int progress = 0;
  std::optional<std::int64_t> completedAt;
  std::optional<std::string> completionDate;
  // Account zone for placing a series' zoned planned times on the row's day.
  const std::string* zone = nullptr;
};

using StatusFilter = std::optional<std::set<std::string>>;

// The row of one series day (the day's own state, else the series').
TodoRow occurrenceRow(const Todo& series, const std::vector<Occurrence>* states, DayNumber day,
                      bool historical);
// The todo as itself.
TodoRow plainRow(const Todo& todo);

// Rows of the days [from, to]: the todos placed there and every series day,
// ordered by day, then manual order, then id.
std::vector<TodoRow> rowsBetween(const std::vector<Todo>& placed, const std::vector<Todo>& series,
                                 const OccurrenceMap& states, DayNumber from, DayNumber to,
                                 const StatusFilter& filter, const std::string& zone);
// One row per todo. A series asked for by "completed" comes when any of its
// days is completed, dated by its latest completion.
std::vector<TodoRow> rowsOfTodos(const std::vector<Todo>& todos, const OccurrenceMap& states,
                                 const StatusFilter& filter);

}  // namespace velmoria::service::todos
