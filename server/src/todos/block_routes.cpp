// Extra planned slots of a todo, and its primary span addressed as "primary".
#include "accounts/time_zone.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json_writer.h"
#include "todos/handlers.h"
#include "todos/local_time.h"
#include "todos/requests.h"
#include "todos/todo_json.h"
#include "util/clock.h"

namespace velmoria::service::todos {

namespace {

// Contains letters, so it cannot collide with a stored block's id, which is read as digits only.
constexpr std::string_view kPrimary = "primary";

// A checked slot: readSlot lets through only an end later than the start and a taskDate that is a
// real day.
struct Slot {
  std::string taskDate;
  std::int64_t startMs;
  std::int64_t endMs;
};

// Reads and checks the body for both adding and changing a slot. The checks rely on refuse not
// returning, since the lines after it dereference the parsed values.
Slot readSlot(const http::Request& req, db::Connection& conn) {
  auto input = readBlock(req);
  auto start = parseInstant(input.startTime);
  auto end = parseInstant(input.endTime);
  if (!start || !end) http::refuse(400, "时间格式不正确", "INVALID_TIME");
  // Equal times are refused too, so a slot has a length above zero.
  if (*end <= *start) http::refuse(400, "结束时间必须晚于开始时间", "INVALID_RANGE");
  std::string day;
  if (input.taskDate && !input.taskDate->empty()) {
    if (!parseDay(*input.taskDate)) http::refuse(400, "日期格式不正确：taskDate", "INVALID_DATE");
    day = *input.taskDate;
  } else {
    // Without a given day, the slot belongs to the day its start falls on in the account's zone:
    // 23:30 UTC on 1 March is already 2 March at UTC+8.
    day = formatDay(localDayOf(accounts::accountTimeZone(conn, req.userId), *start));
  }
  return {day, *start, *end};
}

// A slot gives an inbox todo its day.
void placeIfInInbox(TodoRepository& repo, Todo& todo, const std::string& day) {
  if (todo.taskDate) return;
  todo.taskDate = day;
  todo.updatedAt = util::nowMs();
  repo.update(todo);
}

http::Response blockReply(const ScheduleBlock& block) {
  http::JsonWriter w;
  writeBlock(w, block);
  return http::okEnvelope(w.text());
}

http::Response primaryReply(const Todo& todo, const Slot& slot) {
  http::JsonWriter w;
  w.beginObject().field("id", kPrimary).field("todoId", todo.id).field("taskDate", slot.taskDate);
  w.field("startTime", util::isoUtc(slot.startMs)).field("endTime", util::isoUtc(slot.endMs));
  w.endObject();
  return http::okEnvelope(w.text());
}

std::int64_t blockId(const http::Request& req) {
  const auto& text = req.param("blockId");
  std::int64_t id = 0;
  // Fifteen digits stay below 10^15, so the sum in the loop cannot overflow 64 bits. Text that is
  // no number gets the same 404 as a block that does not exist.
  if (text.empty() || text.size() > 15) http::refuse(404, "时间段不存在", "BLOCK_NOT_FOUND");
  for (char c : text) {
    if (c < '0' || c > '9') http::refuse(404, "时间段不存在", "BLOCK_NOT_FOUND");
    id = id * 10 + (c - '0');
  }
  return id;
}

http::Response listBlocks(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  auto blocks = TodoRepository(*conn, req.userId).blocks();
  http::JsonWriter w;
  w.beginArray();
  for (const auto& b : blocks)
    writeBlock(w, b);
  w.endArray();
  return http::okEnvelope(w.text());
}

http::Response addBlock(const app::Context& ctx, const http::Request& req) {
  auto todoId = pathId(req, "id");
  auto conn = ctx.db.connection();
  // Read before the transaction opens, so refused input does not start one.
  auto slot = readSlot(req, *conn);
  db::Transaction tx(*conn);
  TodoRepository repo(*conn, req.userId);
  auto todo = requireTodo(repo, todoId);
  // The 0 is only a placeholder; the next line puts in the id from the insert, which the reply
  // needs.
  ScheduleBlock block{0, todoId, slot.taskDate, slot.startMs, slot.endMs};
  block.id = repo.insertBlock(block);
  placeIfInInbox(repo, todo, slot.taskDate);
  tx.commit();
  return blockReply(block);
}

http::Response changeBlock(const app::Context& ctx, const http::Request& req) {
  auto todoId = pathId(req, "id");
  auto conn = ctx.db.connection();
  auto slot = readSlot(req, *conn);
  db::Transaction tx(*conn);
  TodoRepository repo(*conn, req.userId);
  auto todo = requireTodo(repo, todoId);
  // Has to be tested before blockId runs, which would answer 404 for a word.
  if (req.param("blockId") == kPrimary) {
    todo.plannedStartTime = util::isoUtc(slot.startMs);
    todo.plannedEndTime = util::isoUtc(slot.endMs);
    // The rule of placeIfInInbox, written out here so that one update stores both the span and the
    // day.
    if (!todo.taskDate) todo.taskDate = slot.taskDate;
    todo.updatedAt = util::nowMs();
    repo.update(todo);
    tx.commit();
    return primaryReply(todo, slot);
  }
  auto block = repo.block(todoId, blockId(req));
  if (!block) http::refuse(404, "时间段不存在", "BLOCK_NOT_FOUND");
  block->taskDate = slot.taskDate;
  block->startMs = slot.startMs;
  block->endMs = slot.endMs;
  repo.updateBlock(*block);
  placeIfInInbox(repo, todo, slot.taskDate);
  tx.commit();
  return blockReply(*block);
}

http::Response removeBlock(const app::Context& ctx, const http::Request& req) {
  auto todoId = pathId(req, "id");
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  TodoRepository repo(*conn, req.userId);
  auto todo = requireTodo(repo, todoId);
  if (req.param("blockId") == kPrimary) {
    // Clears the todo's own span; its other blocks stay.
    todo.plannedStartTime.reset();
    todo.plannedEndTime.reset();
    todo.updatedAt = util::nowMs();
    repo.update(todo);
  } else if (!repo.removeBlock(todoId, blockId(req))) {
    // Refusing here leaves before the commit below.
    http::refuse(404, "时间段不存在", "BLOCK_NOT_FOUND");
  }
  tx.commit();
  return http::okMessage("已删除");
}

}  // namespace

void registerBlockRoutes(app::Area& area) {
  const auto& ctx = area.context;
  auto& r = area.routes;
  r.get("/todos/schedule-blocks", {},
        [&ctx](const http::Request& req) { return listBlocks(ctx, req); });
  r.post("/todos/:id/schedule-blocks", {},
         [&ctx](const http::Request& req) { return addBlock(ctx, req); });
  r.put("/todos/:id/schedule-blocks/:blockId", {},
        [&ctx](const http::Request& req) { return changeBlock(ctx, req); });
  r.del("/todos/:id/schedule-blocks/:blockId", {},
        [&ctx](const http::Request& req) { return removeBlock(ctx, req); });
}

}  // namespace velmoria::service::todos
