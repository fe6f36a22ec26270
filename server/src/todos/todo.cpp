#include "todos/todo.h"

#include <algorithm>

namespace velmoria::service::todos {

namespace {

std::optional<SeriesRule> ruleFrom(const Todo& todo, const std::optional<std::string>& first) {
  if (!first) return std::nullopt;
  auto firstDay = parseDay(*first);
  auto kind = repeatKindFrom(todo.repeatType ? std::optional<std::string_view>(*todo.repeatType)
                                             : std::nullopt);
  if (!firstDay || !kind) return std::nullopt;
  SeriesRule rule{*kind, todo.repeatMask, *firstDay, std::nullopt};
  if (todo.repeatEndDate) rule.lastDay = parseDay(*todo.repeatEndDate);
  return rule;
}

}  // namespace

std::optional<SeriesRule> activeRule(const Todo& todo) {
  if (!todo.isRecurring) return std::nullopt;
  return ruleFrom(todo, todo.taskDate);
}

std::optional<SeriesRule> historyRule(const Todo& todo) {
  if (todo.isRecurring || !todo.wasRecurring || !todo.stoppedOn) return std::nullopt;
  auto rule = ruleFrom(todo, todo.seriesStart);
  auto stop = parseDay(*todo.stoppedOn);
  if (!rule || !stop) return std::nullopt;
  rule->lastDay = rule->lastDay ? std::min(*rule->lastDay, *stop - 1) : *stop - 1;
  return rule;
}

const std::vector<Occurrence>* statesOf(const OccurrenceMap& states, std::int64_t todoId) {
  auto it = states.find(todoId);
  return it == states.end() ? nullptr : &it->second;
}

const Occurrence* stateOn(const std::vector<Occurrence>* states, DayNumber day) {
  if (!states) return nullptr;
  // Binary search, which relies on the states being in ascending day order.
  auto it = std::lower_bound(states->begin(), states->end(), day,
                             [](const Occurrence& o, DayNumber d) { return o.day < d; });
  return it != states->end() && it->day == day ? &*it : nullptr;
}

bool isSeriesRelated(const Todo& todo) {
  return todo.isRecurring || todo.wasRecurring;
}

}  // namespace velmoria::service::todos
