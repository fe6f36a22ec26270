// Request bodies of the todo area, read strictly into plain structs: a field
// of the wrong type is a 400 naming it. The only file here that sees JSON.
#pragma once

#include <optional>
#include <string>

#include "http/message.h"
#include "todos/todo_changes.h"

namespace velmoria::service::todos {

TodoPatch readTodoPatch(const http::Request& req);

struct RescheduleInput {
  std::optional<std::string> taskDate;  // null: back to the inbox
  bool includeChildren = false;
};
RescheduleInput readReschedule(const http::Request& req);

struct OverdueInput {
  std::string beforeDate;
  std::string taskDate;
};
OverdueInput readOverdue(const http::Request& req);

struct BlockInput {
  std::optional<std::string> taskDate;
  std::string startTime;
  std::string endTime;
};
BlockInput readBlock(const http::Request& req);

std::optional<std::string> readEndDate(const http::Request& req);
std::string readCategoryName(const http::Request& req);

}  // namespace velmoria::service::todos
