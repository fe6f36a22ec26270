// Reply shapes of the todo area, written straight into the reply text.
#pragma once

#include <vector>

#include "http/json_writer.h"
#include "todos/day_lists.h"
#include "todos/repository.h"

namespace velmoria::service::todos {

void writeTodoRow(http::JsonWriter& w, const TodoRow& row, const OccurrenceMap& states);
void writeTodoRows(http::JsonWriter& w, const std::vector<TodoRow>& rows,
                   const OccurrenceMap& states);
void writeBlock(http::JsonWriter& w, const ScheduleBlock& block);
void writeCategory(http::JsonWriter& w, const InboxCategory& category);

// A series day carries the series' planned times moved onto that day.
std::optional<std::string> shiftPlannedTime(const std::optional<std::string>& text, int days);

}  // namespace velmoria::service::todos
