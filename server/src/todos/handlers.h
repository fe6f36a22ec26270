// The todo area's route groups, one file each; routes.cpp registers them in
// an order where fixed paths (/todos/search) come before /todos/:id.
#pragma once

#include <cstdint>
#include <string>

#include "app/area.h"
#include "http/message.h"
#include "todos/repository.h"

namespace velmoria::service::todos {

void registerListRoutes(app::Area& area);
void registerTodoRoutes(app::Area& area);
void registerBlockRoutes(app::Area& area);
void registerCategoryRoutes(app::Area& area);

// A positive id from the path; anything else reads as an unknown todo.
std::int64_t pathId(const http::Request& req, const std::string& name);
// The caller's todo, or a 404 that does not tell whether another user has it.
Todo requireTodo(TodoRepository& repo, std::int64_t id);
// {success, data: todo} with the series' day states.
http::Response todoReply(TodoRepository& repo, const Todo& todo);

}  // namespace velmoria::service::todos
