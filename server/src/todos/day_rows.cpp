#include "todos/day_rows.h"

namespace velmoria::service::todos {

std::vector<std::int64_t> seriesIds(const std::vector<Todo>& todos) {
  std::vector<std::int64_t> ids;
  for (const auto& t : todos) {
    if (isSeriesRelated(t)) ids.push_back(t.id);
  }
  return ids;
}

DayRows readDayRows(TodoRepository& repo, DayNumber from, DayNumber to, const StatusFilter& filter,
                    const std::string& zone) {
  DayRows out;
  out.placed = repo.placedBetween(formatDay(from), formatDay(to));
  out.series = repo.series();
  out.seriesIds = seriesIds(out.series);
  out.states = repo.occurrencesBetween(out.seriesIds, from, to);
  // The rows point into `placed` and `series`, whose buffers stay put when `out` is moved.
  out.rows = rowsBetween(out.placed, out.series, out.states, from, to, filter, zone);
  return out;
}

}  // namespace velmoria::service::todos
