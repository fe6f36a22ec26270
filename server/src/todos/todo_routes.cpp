// One todo: read, create, change, delete, stop its series, move it to a day;
// and moving every overdue todo at once.
#include <set>

#include "accounts/time_zone.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json_writer.h"
#include "todos/day_lists.h"
#include "todos/handlers.h"
#include "todos/local_time.h"
#include "todos/requests.h"
#include "todos/todo_json.h"
#include "util/clock.h"

namespace velmoria::service::todos {

namespace {

constexpr http::RouteOptions kTodoWrite{.maxBody = 256 * 1024};

// Absent text passes through as no day, while malformed text ends the request with a 400 naming
// the field. Some callers drop the result and use this purely as a check, before any connection is
// opened.
std::optional<DayNumber> bodyDay(const std::optional<std::string>& text, const char* field) {
  if (!text) return std::nullopt;
  auto day = parseDay(*text);
  if (!day) http::refuse(400, std::string("日期格式不正确：") + field, "INVALID_DATE");
  return day;
}

http::Response readOne(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  TodoRepository repo(*conn, req.userId);
  return todoReply(repo, requireTodo(repo, pathId(req, "id")));
}

http::Response create(const app::Context& ctx, const http::Request& req) {
  auto patch = readTodoPatch(req);
  auto conn = ctx.db.connection();
  auto zone = accounts::accountTimeZone(*conn, req.userId);
  db::Transaction tx(*conn);
  TodoRepository repo(*conn, req.userId);
  auto created = createTodo(repo, patch, zone, util::nowMs());
  tx.commit();
  // The reply is built from the row read back after the commit, so it shows what was stored rather
  // than the struct held in memory.
  return todoReply(repo, requireTodo(repo, created.id));
}

http::Response change(const app::Context& ctx, const http::Request& req) {
  auto id = pathId(req, "id");
  auto patch = readTodoPatch(req);
  auto conn = ctx.db.connection();
  auto zone = accounts::accountTimeZone(*conn, req.userId);
  db::Transaction tx(*conn);
  TodoRepository repo(*conn, req.userId);
  auto todo = requireTodo(repo, id);
  updateTodo(repo, todo, patch, zone, util::nowMs());
  tx.commit();
  return todoReply(repo, requireTodo(repo, id));
}

http::Response remove(const app::Context& ctx, const http::Request& req) {
  auto id = pathId(req, "id");
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  TodoRepository repo(*conn, req.userId);
  // Subtasks, series days and blocks go with it (foreign keys cascade).
  if (!repo.remove(id)) http::refuse(404, "待办不存在", "TODO_NOT_FOUND");
  tx.commit();
  return http::okMessage("已删除");
}

http::Response stopSeries(const app::Context& ctx, const http::Request& req) {
  auto id = pathId(req, "id");
  auto endDate = readEndDate(req);
  auto conn = ctx.db.connection();
  auto zone = accounts::accountTimeZone(*conn, req.userId);
  db::Transaction tx(*conn);
  TodoRepository repo(*conn, req.userId);
  auto todo = requireTodo(repo, id);
  auto now = util::nowMs();
  // Without an end date the series stops today, counted in the account's zone rather than in UTC:
  // at 23:30 UTC an account eight hours ahead is already on the next day.
  auto day = bodyDay(endDate, "endDate").value_or(localDayOf(zone, now));
  endRecurrence(repo, todo, day, now);
  tx.commit();
  return todoReply(repo, requireTodo(repo, id));
}

http::Response countReply(int count, std::optional<int> groupCount = std::nullopt) {
  http::JsonWriter w;
  w.beginObject().field("count", count);
  if (groupCount) w.field("groupCount", *groupCount);
  w.endObject();
  return http::okEnvelope(w.text());
}

// A todo moved to another day takes its planned span along: the span starts on
// the new day at the same time of day and keeps its length in days, as a drop
// on the week board does. A todo with only one planned time keeps it.
void moveSpans(TodoRepository& repo, const std::vector<std::int64_t>& ids,
               const std::optional<std::string>& target, const std::string& zone) {
  // A move to the inbox has no target day to shift to, so the planned times stay as they are.
  auto day = target ? parseDay(*target) : std::nullopt;
  if (!day) return;
  for (const auto& t : repo.byIds(ids)) {
    if (!t.plannedStartTime || !t.plannedEndTime) continue;
    auto from = localDayOfPlannedTime(*t.plannedStartTime, zone);
    // An unreadable start gives no distance to shift by, and a span that already starts on the
    // target day needs no write.
    if (!from || *from == *day) continue;
    // Both ends shift by the same number of days, taken from the start. A span from 10 to 12 March
    // moved to 15 March shifts by 5 and ends on 17 March.
    auto start = shiftPlannedTime(*t.plannedStartTime, *day - *from, zone);
    auto end = shiftPlannedTime(*t.plannedEndTime, *day - *from, zone);
    // The two ends are stored together or not at all, so a failed shift cannot leave a span with
    // only one end moved.
    if (start && end) repo.setPlannedSpan(t.id, *start, *end);
  }
}

http::Response reschedule(const app::Context& ctx, const http::Request& req) {
  auto id = pathId(req, "id");
  auto input = readReschedule(req);
  bodyDay(input.taskDate, "taskDate");
  auto conn = ctx.db.connection();
  auto zone = accounts::accountTimeZone(*conn, req.userId);
  db::Transaction tx(*conn);
  TodoRepository repo(*conn, req.userId);
  auto todo = requireTodo(repo, id);
  // A series' days follow its rule; moving it would silently move them all.
  if (todo.isRecurring) http::refuse(400, "重复任务不能改期，请先停止重复", "RECURRING_TODO");
  std::vector<std::int64_t> ids{id};
  if (input.includeChildren) {
    for (auto child : repo.childIds(id))
      ids.push_back(child);
  }
  moveSpans(repo, ids, input.taskDate, zone);
  int count = repo.moveToDay(ids, input.taskDate);
  tx.commit();
  return countReply(count);
}

// The client's overdue rule: open, not part of a series, placed before the
// day and ending before it (the end day of its planned span, else its day).
http::Response rescheduleOverdue(const app::Context& ctx, const http::Request& req) {
  auto input = readOverdue(req);
  // `beforeDate` is a plain string, never absent, so this either yields a day or refuses, and the
  // comparison below can rely on a value.
  auto before = bodyDay(input.beforeDate, "beforeDate");
  bodyDay(input.taskDate, "taskDate");
  auto conn = ctx.db.connection();
  auto zone = accounts::accountTimeZone(*conn, req.userId);
  db::Transaction tx(*conn);
  TodoRepository repo(*conn, req.userId);
  auto open = repo.openBefore(input.beforeDate);
  std::set<std::int64_t> overdue;
  for (const auto& t : open) {
    auto end = t.plannedEndTime ? dayOfPlannedTime(*t.plannedEndTime, zone) : std::nullopt;
    if (!end) end = parseDay(*t.taskDate);
    if (end && *end < *before) overdue.insert(t.id);
  }
  int groups = 0;
  for (const auto& t : open) {
    if (overdue.count(t.id) && !(t.parentId && overdue.count(*t.parentId))) ++groups;
  }
  std::vector<std::int64_t> moving{overdue.begin(), overdue.end()};
  moveSpans(repo, moving, input.taskDate, zone);
  int count = repo.moveToDay(moving, input.taskDate);
  tx.commit();
  return countReply(count, groups);
}

}  // namespace

std::int64_t pathId(const http::Request& req, const std::string& name) {
  const auto& text = req.param(name);
  std::int64_t id = 0;
  // Fifteen digits stay far below the limit of a 64-bit integer, so the multiplication in the loop
  // cannot overflow.
  if (text.empty() || text.size() > 15) http::refuse(404, "待办不存在", "TODO_NOT_FOUND");
  for (char c : text) {
    if (c < '0' || c > '9') http::refuse(404, "待办不存在", "TODO_NOT_FOUND");
    id = id * 10 + (c - '0');
  }
  // Text such as "0" or "000" passes the digit check and is turned away here.
  if (id <= 0) http::refuse(404, "待办不存在", "TODO_NOT_FOUND");
  return id;
}

// Relies on `http::refuse` not returning, since the value is taken out right after it. The
// repository filters by user, so the id of another account ends in this 404 too.
Todo requireTodo(TodoRepository& repo, std::int64_t id) {
  auto todo = repo.find(id);
  if (!todo) http::refuse(404, "待办不存在", "TODO_NOT_FOUND");
  return std::move(*todo);
}

http::Response todoReply(TodoRepository& repo, const Todo& todo) {
  auto states = repo.occurrencesOf({todo.id});
  http::JsonWriter w;
  writeTodoRow(w, plainRow(todo), states);
  return http::okEnvelope(w.text());
}

void registerTodoRoutes(app::Area& area) {
  const auto& ctx = area.context;
  auto& r = area.routes;
  r.put("/todos/reschedule-overdue", {},
        [&ctx](const http::Request& req) { return rescheduleOverdue(ctx, req); });
  r.get("/todos/:id", {}, [&ctx](const http::Request& req) { return readOne(ctx, req); });
  r.post("/todos", kTodoWrite, [&ctx](const http::Request& req) { return create(ctx, req); });
  r.put("/todos/:id", kTodoWrite, [&ctx](const http::Request& req) { return change(ctx, req); });
  r.del("/todos/:id", {}, [&ctx](const http::Request& req) { return remove(ctx, req); });
  r.put("/todos/:id/end-recurrence", {},
        [&ctx](const http::Request& req) { return stopSeries(ctx, req); });
  r.put("/todos/:id/reschedule", {},
        [&ctx](const http::Request& req) { return reschedule(ctx, req); });
}

}  // namespace velmoria::service::todos
