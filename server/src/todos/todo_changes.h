// What a create or an update may change, and the rules that go with it:
// field checks, status companions (progress, completedAt), per-day changes
// of series, and stopping a series.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "todos/repository.h"

namespace velmoria::service::todos {

// Absent (nothing), null (an empty inner value: clear), or a value.
template <class T>
using Clearable = std::optional<std::optional<T>>;

struct TodoPatch {
  std::optional<std::string> title;
  Clearable<std::string> description;
  std::optional<std::string> status;
  std::optional<int> progress;
  std::optional<int> priority;
  std::optional<bool> isImportant;
  Clearable<std::string> taskDate;
  Clearable<std::string> plannedStartTime;
  Clearable<std::string> plannedEndTime;
  Clearable<std::string> scheduledTime;
  Clearable<double> estimatedTime;
  Clearable<std::string> completedAt;
  std::optional<std::vector<std::string>> tags;
  Clearable<std::string> tag;
  Clearable<std::int64_t> parentId;
  std::optional<int> level;
  std::optional<int> sortOrder;
  std::optional<bool> isPinned;
  std::optional<bool> isRecurring;
  Clearable<std::string> repeatType;
  Clearable<std::vector<int>> repeatDays;
  Clearable<std::string> repeatEndDate;
  std::optional<std::string> noteColor;
  Clearable<std::int64_t> categoryId;
  Clearable<std::vector<int>> weekDays;
  Clearable<std::string> color;
  std::optional<std::string> viewDate;
};

// Builds and stores a new todo; refuses (http::refuse) a bad field.
Todo createTodo(TodoRepository& repo, const TodoPatch& patch, const std::string& zone,
                std::int64_t now);
// Applies the patch to the stored todo and stores it. A status change with
// `viewDate` on a series changes that day only.
void updateTodo(TodoRepository& repo, Todo& todo, const TodoPatch& patch, const std::string& zone,
                std::int64_t now);
// Stops an active series on `endDay`: the todo stays on that day as a plain
// todo with that day's state; earlier days remain as its history.
void endRecurrence(TodoRepository& repo, Todo& todo, DayNumber endDay, std::int64_t now);

// The text list "a,b" of statuses, each checked; nothing when empty.
std::optional<std::vector<std::string>> parseStatusList(std::string_view text);
bool isStatus(std::string_view status);

}  // namespace velmoria::service::todos
