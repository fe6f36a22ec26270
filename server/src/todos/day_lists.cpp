#include "todos/day_lists.h"

#include <algorithm>
#include <tuple>

namespace velmoria::service::todos {

namespace {

// No filter lets everything through, while an empty set lets nothing through.
bool passes(const StatusFilter& filter, const std::string& status) {
  return !filter || filter->count(status) > 0;
}

}  // namespace

TodoRow plainRow(const Todo& todo) {
  TodoRow row;
  row.todo = &todo;
  row.status = todo.status;
  row.progress = todo.progress;
  row.completedAt = todo.completedAt;
  return row;
}

TodoRow occurrenceRow(const Todo& series, const std::vector<Occurrence>* states, DayNumber day,
                      bool historical) {
  TodoRow row;
  row.todo = &series;
  row.day = day;
  row.historical = historical;
  // A series' own "completed" never leaks into days that were not completed.
  bool seriesDone = series.status == "completed";
  row.status = seriesDone ? "pending" : series.status;
  row.progress = seriesDone ? 0 : series.progress;
  // The day's own state wins. Unless it is "completed", it changes only the status, and the
  // progress stays as set above.
  if (const Occurrence* own = stateOn(states, day)) {
    row.status = own->status;
    if (own->status == "completed") {
      row.progress = 100;
      row.completedAt = own->completedAt;
    }
  }
  return row;
}

std::vector<TodoRow> rowsBetween(const std::vector<Todo>& placed, const std::vector<Todo>& series,
                                 const OccurrenceMap& states, DayNumber from, DayNumber to,
                                 const StatusFilter& filter, const std::string& zone) {
  std::vector<TodoRow> rows;
  for (const auto& todo : placed) {
    auto row = plainRow(todo);
    if (passes(filter, row.status)) rows.push_back(std::move(row));
  }
  for (const auto& todo : series) {
    auto rule = activeRule(todo);
    bool historical = false;
    if (!rule) {
      rule = historyRule(todo);
      historical = true;
    }
    if (!rule) continue;
    const auto* own = statesOf(states, todo.id);
    for (DayNumber day : occurrencesBetween(*rule, from, to)) {
      auto row = occurrenceRow(todo, own, day, historical);
      // A pointer to the caller's string, which must live until the rows are written.
      row.zone = &zone;
      if (passes(filter, row.status)) rows.push_back(std::move(row));
    }
  }
  auto key = [](const TodoRow& r) {
    DayNumber day = r.day ? *r.day : parseDay(r.todo->taskDate.value_or("")).value_or(0);
    return std::tuple(day, r.todo->sortOrder, r.todo->id);
  };
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const TodoRow& a, const TodoRow& b) { return key(a) < key(b); });
  return rows;
}

std::vector<TodoRow> rowsOfTodos(const std::vector<Todo>& todos, const OccurrenceMap& states,
                                 const StatusFilter& filter) {
  std::vector<TodoRow> rows;
  for (const auto& todo : todos) {
    auto row = plainRow(todo);
    if (passes(filter, row.status)) {
      rows.push_back(std::move(row));
      continue;
    }
    // A second chance for series that failed the filter, and only when "completed" is among the
    // statuses asked for.
    if (!todo.isRecurring || !filter || !filter->count("completed")) continue;
    const Occurrence* latest = nullptr;
    if (const auto* own = statesOf(states, todo.id)) {
      for (const auto& o : *own) {
        if (o.status != "completed") continue;
        // A missing time counts as 0, and on equal times the later entry in the list wins.
        if (!latest || o.completedAt.value_or(0) >= latest->completedAt.value_or(0)) latest = &o;
      }
    }
    if (!latest) continue;
    row.status = "completed";
    row.progress = 100;
    row.completedAt = latest->completedAt;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace velmoria::service::todos
