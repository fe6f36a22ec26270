#include "todos/repository.h"

#include <limits>

#include "db/database.h"
#include "http/json_writer.h"
#include "todos/linked_time.h"
#include "util/clock.h"

namespace velmoria::service::todos {

namespace {

// Column list shared by every read; `t` is the todo, `p` its parent.
constexpr std::string_view kColumns =
    "t.id, t.title, t.description, t.status, t.progress, t.priority, t.is_important,"
    " t.task_date, t.planned_start_time, t.planned_end_time, t.scheduled_time,"
    " t.estimated_time, t.completed_at, t.created_at, t.updated_at, t.tags,"
    " json_extract(t.tags, '$[0]'), t.parent_id, p.title, t.level, t.sort_order, t.is_pinned,"
    " t.is_recurring, t.repeat_type, t.repeat_days, t.repeat_end_date, t.was_recurring,"
    " t.series_start, t.stopped_on, t.note_color, t.category_id, t.week_days, t.color, ";

// Columns are read by position, so this order must match kColumns exactly; a swap of two columns
// of the same type would go unnoticed and mix up their values.
Todo readTodo(const db::Statement& s) {
  Todo t;
  int c = 0;
  t.id = s.int64(c++);
  t.title = s.text(c++);
  t.description = s.text(c++);
  t.status = s.text(c++);
  t.progress = static_cast<int>(s.int64(c++));
  t.priority = static_cast<int>(s.int64(c++));
  t.isImportant = s.int64(c++) != 0;
  t.taskDate = s.optionalText(c++);
  t.plannedStartTime = s.optionalText(c++);
  t.plannedEndTime = s.optionalText(c++);
  t.scheduledTime = s.optionalText(c++);
  t.estimatedTime = s.real(c++);
  t.completedAt = s.optionalInt64(c++);
  t.createdAt = s.int64(c++);
  t.updatedAt = s.int64(c++);
  t.tagsJson = s.text(c++);
  t.firstTag = s.optionalText(c++);
  t.parentId = s.optionalInt64(c++);
  t.parentTitle = s.optionalText(c++);
  t.level = static_cast<int>(s.int64(c++));
  t.sortOrder = static_cast<int>(s.int64(c++));
  t.isPinned = s.int64(c++) != 0;
  t.isRecurring = s.int64(c++) != 0;
  t.repeatType = s.optionalText(c++);
  t.repeatMask = static_cast<std::uint8_t>(s.int64(c++));
  t.repeatEndDate = s.optionalText(c++);
  t.wasRecurring = s.int64(c++) != 0;
  t.seriesStart = s.optionalText(c++);
  t.stoppedOn = s.optionalText(c++);
  t.noteColor = s.text(c++);
  t.categoryId = s.optionalInt64(c++);
  t.weekDaysJson = s.optionalText(c++);
  t.color = s.optionalText(c++);
  // Not part of kColumns: callers append linkedHoursExpression straight after the list's trailing
  // comma, which makes it the last column.
  t.actualTime = s.real(c++);
  return t;
}

// Packs the ids into one parameter, so the SQL text stays the same for any number of them: 3 and 7
// become "[3,7]", and no ids become "[]".
std::string idListJson(const std::vector<std::int64_t>& ids) {
  http::JsonWriter w;
  w.beginArray();
  for (auto id : ids)
    w.value(id);
  w.endArray();
  return w.take();
}

// Lists of ids travel as one JSON text read with json_each, whose values are
// text on PostgreSQL: every use casts them to BIGINT (a no-op on SQLite).

// LIKE pattern for a literal text: %, _ and the escape itself are escaped.
std::string containsPattern(std::string_view text) {
  // The added outer % signs stay unescaped and match anything around the text: "50%_a" becomes
  // "%50\%\_a%". This relies on the ESCAPE clauses in kSearchWhere.
  std::string out = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('%');
  return out;
}

// The search's conditions over `t`, bound to ?1 (user) and ?2..?8. A filter
// left out is bound as NULL; its casts give PostgreSQL the type it cannot
// read from "? IS NULL" alone.
constexpr std::string_view kSearchWhere =
    " t.user_id = ?1"
    " AND (CAST(?2 AS TEXT) IS NULL OR lower(t.title) LIKE lower(?2) ESCAPE '\\'"
    "      OR lower(t.description) LIKE lower(?2) ESCAPE '\\' OR lower(t.tags) LIKE lower(?2) ESCAPE '\\')"
    " AND (CAST(?3 AS TEXT) IS NULL OR instr(?3, ',' || t.status || ',') > 0)"
    " AND (CAST(?4 AS BIGINT) IS NULL OR t.is_important = ?4)"
    " AND (CAST(?5 AS BIGINT) IS NULL OR (?5 = 1 AND t.priority = 1) OR (?5 = 0 AND t.priority <> 1))"
    " AND (CAST(?6 AS TEXT) IS NULL OR t.task_date >= ?6)"
    " AND (CAST(?7 AS TEXT) IS NULL OR t.task_date <= ?7)";

// Fills ?1 to ?7 of kSearchWhere; parameters from ?8 on differ between the statements and are left
// to the caller.
void bindSearch(db::Statement& s, std::int64_t userId, const SearchFilter& f) {
  s.bind(1, userId);
  s.bind(2, f.text ? std::optional<std::string>(containsPattern(*f.text)) : std::nullopt);
  // The condition looks for ',' || status || ',' inside this text, so it needs a comma at both
  // ends, as in ",pending,completed,"; without them the first and last status would not match.
  s.bind(3, f.statuses);
  s.bind(4, f.isImportant ? std::optional<std::int64_t>(*f.isImportant) : std::nullopt);
  s.bind(5, f.urgent ? std::optional<std::int64_t>(*f.urgent) : std::nullopt);
  s.bind(6, f.dateFrom);
  s.bind(7, f.dateTo);
}

// Completed plain todos and completed series days in one ordered list, so
// that pages cut one total order: newest completion first, then id, then day.
constexpr std::string_view kCompletionUnion =
    " FROM ("
    "  SELECT t.id AS todo_id, NULL AS day, t.completed_at AS done_at FROM todos t"
    "  WHERE" /* search conditions */
    "%W"
    "    AND t.is_recurring = 0 AND t.status = 'completed'"
    "    AND (CAST(?8 AS BIGINT) IS NULL OR t.completed_at >= ?8) AND (CAST(?9 AS BIGINT) IS NULL OR t.completed_at < ?9)"
    "  UNION ALL"
    "  SELECT o.todo_id, o.day, o.completed_at FROM todo_occurrences o"
    "  JOIN todos t ON t.id = o.todo_id"
    "  WHERE"
    "%W"
    "    AND o.user_id = ?1 AND o.status = 'completed'"
    "    AND (CAST(?8 AS BIGINT) IS NULL OR o.completed_at >= ?8) AND (CAST(?9 AS BIGINT) IS NULL OR o.completed_at < ?9)"
    " ) AS completions";

std::string completionSql(std::string_view head, std::string_view tail) {
  std::string body(kCompletionUnion);
  std::string where(kSearchWhere);
  // The status filter does not apply: both halves are completed by definition.
  for (std::size_t at; (at = body.find("%W")) != std::string::npos;)
    body.replace(at, 2, where);
  return std::string(head) + body + std::string(tail);
}

}  // namespace

// Holds the connection by reference, so the connection must outlive the repository.
TodoRepository::TodoRepository(db::Connection& conn, std::int64_t userId)
    : conn_(conn), userId_(userId) {}

// `where` is spliced into the SQL as it stands, so it must be fixed text beginning with " AND";
// values go through `texts`, whose first entry becomes ?2 because ?1 is the user.
std::vector<Todo> TodoRepository::select(std::string_view where,
                                         const std::vector<std::string>& texts) {
  std::string sql = "SELECT ";
  sql += kColumns;
  sql += linkedHoursExpression(conn_);
  sql += " FROM todos t LEFT JOIN todos p ON p.id = t.parent_id WHERE t.user_id = ?1";
  sql += where;
  sql += " ORDER BY t.sort_order, t.id";
  auto s = conn_.prepare(sql);
  s.bind(1, userId_);
  int index = 1;
  for (const auto& text : texts)
    s.bind(++index, text);
  std::vector<Todo> todos;
  while (s.step())
    todos.push_back(readTodo(s));
  return todos;
}

std::optional<Todo> TodoRepository::find(std::int64_t id) {
  // select binds its values as text, so the id is cast back to a number for the comparison.
  auto found = select(" AND t.id = CAST(?2 AS INTEGER)", {std::to_string(id)});
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

std::vector<Todo> TodoRepository::all() {
  return select("", {});
}

std::vector<Todo> TodoRepository::inbox() {
  return select(" AND t.task_date IS NULL", {});
}

std::vector<Todo> TodoRepository::placedBetween(std::string_view from, std::string_view to) {
  return select(" AND t.task_date BETWEEN ?2 AND ?3 AND t.is_recurring = 0",
                {std::string(from), std::string(to)});
}

std::vector<Todo> TodoRepository::series() {
  return select(" AND (t.is_recurring = 1 OR t.was_recurring = 1)", {});
}

std::vector<Todo> TodoRepository::byIds(const std::vector<std::int64_t>& ids) {
  return select(" AND t.id IN (SELECT CAST(value AS BIGINT) FROM json_each(?2))", {idListJson(ids)});
}

// Does not go through select because it orders by latest change and takes the limit as ?8, after
// the seven search parameters.
std::vector<Todo> TodoRepository::search(const SearchFilter& filter, std::optional<int> limit) {
  std::string sql = "SELECT ";
  sql += kColumns;
  sql += linkedHoursExpression(conn_);
  sql += " FROM todos t LEFT JOIN todos p ON p.id = t.parent_id WHERE";
  sql += kSearchWhere;
  sql += " ORDER BY t.updated_at DESC, t.id DESC LIMIT ?8";
  auto s = conn_.prepare(sql);
  bindSearch(s, userId_, filter);
  // No limit: the largest one both stores take (SQLite's -1 is refused by PostgreSQL).
  s.bind(8, limit ? static_cast<std::int64_t>(*limit) : std::numeric_limits<std::int64_t>::max());
  std::vector<Todo> todos;
  while (s.step())
    todos.push_back(readTodo(s));
  return todos;
}

namespace {

// Fills ?1 to ?29 in the order that insert and update both list their columns; a change here must
// be made in both statements. The id, creation time and user are bound by the callers, while
// firstTag, parentTitle and actualTime are computed on reading and have no column to store.
void bindTodoColumns(db::Statement& s, const Todo& t) {
  int c = 0;
  s.bind(++c, t.title);
  s.bind(++c, t.description);
  s.bind(++c, t.status);
  s.bind(++c, t.progress);
  s.bind(++c, t.priority);
  s.bind(++c, t.isImportant);
  s.bind(++c, t.taskDate);
  s.bind(++c, t.plannedStartTime);
  s.bind(++c, t.plannedEndTime);
  s.bind(++c, t.scheduledTime);
  s.bind(++c, t.estimatedTime);
  s.bind(++c, t.completedAt);
  s.bind(++c, t.updatedAt);
  s.bind(++c, t.tagsJson);
  s.bind(++c, t.parentId);
  s.bind(++c, t.level);
  s.bind(++c, t.sortOrder);
  s.bind(++c, t.isPinned);
  s.bind(++c, t.isRecurring);
  s.bind(++c, t.repeatType);
  s.bind(++c, static_cast<int>(t.repeatMask));
  s.bind(++c, t.repeatEndDate);
  s.bind(++c, t.wasRecurring);
  s.bind(++c, t.seriesStart);
  s.bind(++c, t.stoppedOn);
  s.bind(++c, t.noteColor);
  s.bind(++c, t.categoryId);
  s.bind(++c, t.weekDaysJson);
  s.bind(++c, t.color);
}

}  // namespace

std::int64_t TodoRepository::insert(const Todo& todo) {
  auto s = conn_.prepare(
      "INSERT INTO todos (title, description, status, progress, priority, is_important,"
      " task_date, planned_start_time, planned_end_time, scheduled_time, estimated_time,"
      " completed_at, updated_at, tags, parent_id, level, sort_order, is_pinned, is_recurring,"
      " repeat_type, repeat_days, repeat_end_date, was_recurring, series_start, stopped_on,"
      " note_color, category_id, week_days, color, created_at, user_id)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17,"
      " ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31) RETURNING id");
  bindTodoColumns(s, todo);
  // Creation time and user follow the 29 shared columns; update leaves both untouched.
  s.bind(30, todo.createdAt);
  s.bind(31, userId_);
  return s.returnedId();
}

void TodoRepository::update(const Todo& todo) {
  auto s = conn_.prepare(
      "UPDATE todos SET title = ?1, description = ?2, status = ?3, progress = ?4,"
      " priority = ?5, is_important = ?6, task_date = ?7, planned_start_time = ?8,"
      " planned_end_time = ?9, scheduled_time = ?10, estimated_time = ?11, completed_at = ?12,"
      " updated_at = ?13, tags = ?14, parent_id = ?15, level = ?16, sort_order = ?17,"
      " is_pinned = ?18, is_recurring = ?19, repeat_type = ?20, repeat_days = ?21,"
      " repeat_end_date = ?22, was_recurring = ?23, series_start = ?24, stopped_on = ?25,"
      " note_color = ?26, category_id = ?27, week_days = ?28, color = ?29"
      " WHERE id = ?30 AND user_id = ?31");
  bindTodoColumns(s, todo);
  s.bind(30, todo.id);
  s.bind(31, userId_);
  s.run();
}

bool TodoRepository::remove(std::int64_t id) {
  auto s = conn_.prepare("DELETE FROM todos WHERE id = ?1 AND user_id = ?2");
  s.bindAll(id, userId_).run();
  return conn_.changes() > 0;
}

// Gives direct children only; reaching deeper levels takes a further call for each child.
std::vector<std::int64_t> TodoRepository::childIds(std::int64_t id) {
  auto s = conn_.prepare("SELECT id FROM todos WHERE parent_id = ?1 AND user_id = ?2 ORDER BY id");
  s.bindAll(id, userId_);
  std::vector<std::int64_t> ids;
  while (s.step())
    ids.push_back(s.int64(0));
  return ids;
}

// The foreign key on category_id proves only that the category exists; this also checks that it
// belongs to the user.
bool TodoRepository::categoryExists(std::int64_t categoryId) {
  auto s = conn_.prepare("SELECT 1 FROM todo_inbox_categories WHERE id = ?1 AND user_id = ?2");
  s.bindAll(categoryId, userId_);
  return s.step();
}

OccurrenceMap TodoRepository::occurrencesOf(const std::vector<std::int64_t>& todoIds) {
  OccurrenceMap map;
  if (todoIds.empty()) return map;
  auto s = conn_.prepare(
      "SELECT todo_id, day, status, completed_at FROM todo_occurrences"
      " WHERE user_id = ?1 AND todo_id IN (SELECT CAST(value AS BIGINT) FROM json_each(?2))"
      " ORDER BY todo_id, day");
  s.bindAll(userId_, idListJson(todoIds));
  while (s.step()) {
    auto day = parseDay(s.text(1));
    // A day text that cannot be parsed is skipped rather than failing the whole read.
    if (!day) continue;
    map[s.int64(0)].push_back({*day, s.text(2), s.optionalInt64(3)});
  }
  return map;
}

OccurrenceMap TodoRepository::occurrencesBetween(const std::vector<std::int64_t>& todoIds,
                                                 DayNumber from, DayNumber to) {
  OccurrenceMap map;
  if (todoIds.empty()) return map;
  auto s = conn_.prepare(
      "SELECT o.todo_id, o.day, o.status, o.completed_at FROM json_each(?2) j"
      " JOIN todo_occurrences o ON o.todo_id = CAST(j.value AS BIGINT) AND o.day BETWEEN ?3 AND ?4"
      " WHERE o.user_id = ?1 ORDER BY o.todo_id, o.day");
  s.bindAll(userId_, idListJson(todoIds), formatDay(from), formatDay(to));
  while (s.step()) {
    auto day = parseDay(s.text(1));
    if (!day) continue;
    map[s.int64(0)].push_back({*day, s.text(2), s.optionalInt64(3)});
  }
  return map;
}

// Maps each series to its newest completed day; a series with none is missing from the map.
LastCompletedMap TodoRepository::lastCompletedDays(const std::vector<std::int64_t>& todoIds) {
  LastCompletedMap map;
  if (todoIds.empty()) return map;
  // One index probe per series: the newest completed day of the series is the
  // first entry of todo_occurrences_completed read backwards. (A MAX() beside
  // the user check made the store visit every completed day of every series.)
  auto s = conn_.prepare(
      "SELECT CAST(j.value AS BIGINT), (SELECT o.day FROM todo_occurrences o"
      " WHERE o.todo_id = CAST(j.value AS BIGINT) AND o.status = 'completed' AND o.user_id = ?1"
      " ORDER BY o.day DESC LIMIT 1) FROM json_each(?2) j");
  s.bindAll(userId_, idListJson(todoIds));
  while (s.step()) {
    // The inner SELECT gives NULL when the series has no completed day.
    if (s.isNull(1)) continue;
    if (auto day = parseDay(s.text(1))) map[s.int64(0)] = *day;
  }
  return map;
}

void TodoRepository::putOccurrence(std::int64_t todoId, const Occurrence& o) {
  auto s = conn_.prepare(
      "INSERT INTO todo_occurrences (todo_id, user_id, day, status, completed_at)"
      " VALUES (?1, ?2, ?3, ?4, ?5)"
      " ON CONFLICT (todo_id, day) DO UPDATE SET status = excluded.status,"
      " completed_at = excluded.completed_at");
  s.bindAll(todoId, userId_, formatDay(o.day), o.status, o.completedAt).run();
}

void TodoRepository::removeOccurrence(std::int64_t todoId, DayNumber day) {
  auto s = conn_.prepare(
      "DELETE FROM todo_occurrences WHERE todo_id = ?1 AND user_id = ?2 AND day = ?3");
  s.bindAll(todoId, userId_, formatDay(day)).run();
}

// Removes `day` itself and the days after it: from 2024-05-10, the state of 2024-05-09 stays.
// Comparing texts works because "YYYY-MM-DD" sorts as dates.
void TodoRepository::removeOccurrencesFrom(std::int64_t todoId, DayNumber day) {
  auto s = conn_.prepare(
      "DELETE FROM todo_occurrences WHERE todo_id = ?1 AND user_id = ?2 AND day >= ?3");
  s.bindAll(todoId, userId_, formatDay(day)).run();
}

int TodoRepository::moveToDay(const std::vector<std::int64_t>& ids,
                              const std::optional<std::string>& day) {
  if (ids.empty()) return 0;
  auto s = conn_.prepare(
      "UPDATE todos SET task_date = ?1, updated_at = ?2"
      " WHERE user_id = ?3 AND id IN (SELECT CAST(value AS BIGINT) FROM json_each(?4))");
  s.bindAll(day, util::nowMs(), userId_, idListJson(ids)).run();
  return conn_.changes();
}

void TodoRepository::setPlannedSpan(std::int64_t id, const std::string& start,
                                    const std::string& end) {
  auto s = conn_.prepare(
      "UPDATE todos SET planned_start_time = ?1, planned_end_time = ?2"
      " WHERE user_id = ?3 AND id = ?4");
  s.bindAll(start, end, userId_, id).run();
}

std::vector<Todo> TodoRepository::openBefore(std::string_view day) {
  return select(
      " AND t.task_date < ?2 AND t.status IN ('pending', 'in-progress')"
      " AND t.is_recurring = 0 AND t.was_recurring = 0",
      {std::string(day)});
}

std::int64_t TodoRepository::completionCount(const SearchFilter& filter,
                                             std::optional<std::int64_t> fromMs,
                                             std::optional<std::int64_t> toMs) {
  auto s = conn_.prepare(completionSql("SELECT COUNT(*)", ""));
  SearchFilter f = filter;
  f.statuses.reset();
  bindSearch(s, userId_, f);
  // The time range includes fromMs and excludes toMs, so adjoining ranges do not count a
  // completion twice.
  s.bind(8, fromMs);
  s.bind(9, toMs);
  // COUNT(*) without grouping yields exactly one row, so the result of step need not be checked.
  s.step();
  return s.int64(0);
}

// Uses the same filter and range as completionCount, so the count gives the total for these pages.
// Sorting on "done_at IS NULL" first puts completions without a time last on both stores, which
// otherwise place NULLs differently. Offset 20 with count 10 gives the 21st to 30th completion.
std::vector<CompletionHit> TodoRepository::completionPage(const SearchFilter& filter,
                                                          std::optional<std::int64_t> fromMs,
                                                          std::optional<std::int64_t> toMs,
                                                          int offset, int count) {
  auto s = conn_.prepare(completionSql(
      "SELECT todo_id, day, done_at",
      " ORDER BY done_at IS NULL, done_at DESC, todo_id DESC, day DESC LIMIT ?10 OFFSET ?11"));
  SearchFilter f = filter;
  // Must match completionCount, or the total and the pages would disagree.
  f.statuses.reset();
  bindSearch(s, userId_, f);
  s.bind(8, fromMs);
  s.bind(9, toMs);
  s.bind(10, count);
  s.bind(11, offset);
  std::vector<CompletionHit> hits;
  while (s.step())
    hits.push_back({s.int64(0), s.optionalText(1), s.optionalInt64(2)});
  return hits;
}

std::vector<ScheduleBlock> TodoRepository::blocks() {
  auto s = conn_.prepare(
      "SELECT id, todo_id, task_date, start_ms, end_ms FROM todo_schedule_blocks"
      " WHERE user_id = ?1 ORDER BY start_ms, id");
  s.bindAll(userId_);
  std::vector<ScheduleBlock> list;
  while (s.step())
    list.push_back({s.int64(0), s.int64(1), s.text(2), s.int64(3), s.int64(4)});
  return list;
}

std::optional<ScheduleBlock> TodoRepository::block(std::int64_t todoId, std::int64_t blockId) {
  auto s = conn_.prepare(
      "SELECT id, todo_id, task_date, start_ms, end_ms FROM todo_schedule_blocks"
      " WHERE id = ?1 AND todo_id = ?2 AND user_id = ?3");
  s.bindAll(blockId, todoId, userId_);
  if (!s.step()) return std::nullopt;
  return ScheduleBlock{s.int64(0), s.int64(1), s.text(2), s.int64(3), s.int64(4)};
}

// Ignores b.id: the database assigns the id and this returns it.
std::int64_t TodoRepository::insertBlock(const ScheduleBlock& b) {
  auto s = conn_.prepare(
      "INSERT INTO todo_schedule_blocks (todo_id, user_id, task_date, start_ms, end_ms,"
      " created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING id");
  return s.bindAll(b.todoId, userId_, b.taskDate, b.startMs, b.endMs, util::nowMs()).returnedId();
}

void TodoRepository::updateBlock(const ScheduleBlock& b) {
  auto s = conn_.prepare(
      "UPDATE todo_schedule_blocks SET task_date = ?1, start_ms = ?2, end_ms = ?3"
      " WHERE id = ?4 AND todo_id = ?5 AND user_id = ?6");
  s.bindAll(b.taskDate, b.startMs, b.endMs, b.id, b.todoId, userId_).run();
}

bool TodoRepository::removeBlock(std::int64_t todoId, std::int64_t blockId) {
  auto s = conn_.prepare(
      "DELETE FROM todo_schedule_blocks WHERE id = ?1 AND todo_id = ?2 AND user_id = ?3");
  s.bindAll(blockId, todoId, userId_).run();
  return conn_.changes() > 0;
}

std::vector<InboxCategory> TodoRepository::categories() {
  auto s = conn_.prepare(
      "SELECT id, name FROM todo_inbox_categories WHERE user_id = ?1 ORDER BY sort_order, id");
  s.bindAll(userId_);
  std::vector<InboxCategory> list;
  while (s.step())
    list.push_back({s.int64(0), s.text(1)});
  return list;
}

// Places the new category after the user's last one: positions 0, 1 and 4 lead to 5. With no
// categories, COALESCE supplies -1, so the first gets 0.
std::int64_t TodoRepository::insertCategory(std::string_view name) {
  auto s = conn_.prepare(
      "INSERT INTO todo_inbox_categories (user_id, name, sort_order, created_at)"
      " VALUES (?1, ?2, (SELECT COALESCE(MAX(sort_order), -1) + 1 FROM todo_inbox_categories"
      " WHERE user_id = ?1), ?3) RETURNING id");
  return s.bindAll(userId_, name, util::nowMs()).returnedId();
}

// Returns false when the user has no category with this id; its position is kept.
bool TodoRepository::renameCategory(std::int64_t id, std::string_view name) {
  auto s =
      conn_.prepare("UPDATE todo_inbox_categories SET name = ?1 WHERE id = ?2 AND user_id = ?3");
  s.bindAll(name, id, userId_).run();
  return conn_.changes() > 0;
}

bool TodoRepository::removeCategory(std::int64_t id) {
  auto s = conn_.prepare("DELETE FROM todo_inbox_categories WHERE id = ?1 AND user_id = ?2");
  s.bindAll(id, userId_).run();
  return conn_.changes() > 0;
}

// Newest change first, with the id settling ties so that the cut at `limit` is stable. An empty
// tag list is recognised by its exact text "[]", the column's default, so writers must store it in
// that form.
std::vector<TagSample> TodoRepository::tagSamples(int limit) {
  auto s = conn_.prepare(
      "SELECT title, tags, updated_at FROM todos WHERE user_id = ?1 AND tags <> '[]'"
      " ORDER BY updated_at DESC, id DESC LIMIT ?2");
  s.bindAll(userId_, limit);
  std::vector<TagSample> samples;
  while (s.step())
    samples.push_back({s.text(0), s.text(1), s.int64(2)});
  return samples;
}

}  // namespace velmoria::service::todos
