// Reading lists: all todos, one day or the inbox, a range of days, and search.
#include <algorithm>
#include <map>
#include <set>

#include "accounts/time_zone.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json_writer.h"
#include "todos/day_lists.h"
#include "todos/day_rows.h"
#include "todos/handlers.h"
#include "todos/local_time.h"
#include "todos/todo_changes.h"
#include "todos/todo_json.h"
#include "util/text.h"

namespace velmoria::service::todos {

namespace {

// A day range reads every series day in it: a bound keeps one request small.
constexpr int kRangeDaysMax = 400;
// Compared with the utf8Length of the trimmed text, not with its size in bytes.
constexpr std::size_t kQueryMax = 500;
constexpr int kPageSizeMax = 100;

// An absent status and one that parseStatusList does not accept both mean no filter, not an error.
StatusFilter statusFilter(const http::Request& req) {
  auto text = req.queryValue("status");
  if (!text) return std::nullopt;
  auto list = parseStatusList(*text);
  if (!list) return std::nullopt;
  return std::set<std::string>(list->begin(), list->end());
}

// A missing parameter is refused just like a malformed one, so callers get a real day. The
// dereference relies on refuse not returning.
DayNumber requireDay(const http::Request& req, const std::string& name) {
  auto text = req.queryValue(name);
  auto day = text ? parseDay(*text) : std::nullopt;
  if (!day) http::refuse(400, "日期格式不正确：" + name, "INVALID_DATE");
  return *day;
}

http::Response rowsReply(const std::vector<TodoRow>& rows, const OccurrenceMap& states,
                         const LastCompletedMap* lastCompleted = nullptr) {
  http::JsonWriter w;
  // A rough estimate of 900 bytes per row, so 100 rows reserve 90,000 bytes up front and the text
  // is seldom regrown; a longer row is still written in full.
  w.reserve(rows.size() * 900);
  writeTodoRows(w, rows, states, lastCompleted);
  return http::okEnvelope(w.text());
}

// The todos placed on [from, to] and every series day in it.
http::Response daysReply(db::Connection& conn, TodoRepository& repo, std::int64_t userId,
                         DayNumber from, DayNumber to, const StatusFilter& filter) {
  auto days = readDayRows(repo, from, to, filter, accounts::accountTimeZone(conn, userId));
  // Fetched for all series ids in one call instead of once per row.
  auto last = repo.lastCompletedDays(days.seriesIds);
  return rowsReply(days.rows, days.states, &last);
}

http::Response listTodos(const app::Context& ctx, const http::Request& req) {
  auto filter = statusFilter(req);
  auto day = req.queryValue("taskDate");
  auto conn = ctx.db.connection();
  TodoRepository repo(*conn, req.userId);
  if (day && *day != "null" && !day->empty()) {
    auto d = parseDay(*day);
    if (!d) http::refuse(400, "日期格式不正确：taskDate", "INVALID_DATE");
    return daysReply(*conn, repo, req.userId, *d, *d, filter);
  }
  auto todos = day ? repo.inbox() : repo.all();
  auto states = repo.occurrencesOf(seriesIds(todos));
  return rowsReply(rowsOfTodos(todos, states, filter), states);
}

http::Response listRange(const app::Context& ctx, const http::Request& req) {
  auto from = requireDay(req, "dateFrom");
  auto to = requireDay(req, "dateTo");
  if (from > to) http::refuse(400, "开始日期不能晚于结束日期", "INVALID_RANGE");
  // Both ends count, so a difference of 399 is 400 days and passes, while 400 is refused. The
  // order check above must come first, or a reversed range would give a negative difference and
  // slip through.
  if (to - from >= kRangeDaysMax) http::refuse(400, "日期范围过大", "RANGE_TOO_LARGE");
  auto filter = statusFilter(req);
  auto conn = ctx.db.connection();
  TodoRepository repo(*conn, req.userId);
  return daysReply(*conn, repo, req.userId, from, to, filter);
}

// Reads the parameters that both search modes share. An absent one leaves its field unset, and bad
// values are refused here, before any query runs.
SearchFilter searchFilter(const http::Request& req) {
  SearchFilter f;
  if (auto q = req.queryValue("q")) {
    auto text = util::trim(*q);
    if (util::utf8Length(text) > kQueryMax) http::refuse(400, "搜索内容过长", "QUERY_TOO_LONG");
    // "#健康" is how tags are typed; it finds what "健康" finds.
    while (true) {
      // Loops because markers may be repeated or mixed, as in "#＃健康". The full-width sign takes
      // three bytes in UTF-8, hence the longer prefix.
      if (text.starts_with("#"))
        text.remove_prefix(1);
      else if (text.starts_with("\xEF\xBC\x83"))
        text.remove_prefix(3);  // full-width ＃
      else
        break;
    }
    // Trims again for "# 健康", where a space follows the marker. A lone "#" leaves nothing, and
    // then no text filter is set.
    text = util::trim(text);
    if (!text.empty()) f.text = std::string(text);
  }
  if (auto list = parseStatusList(req.queryValue("status").value_or(""))) {
    // Commas on both ends turn two statuses a and b into ",a,b,", so looking for ",a," can match a
    // whole name only.
    std::string joined = ",";
    for (const auto& s : *list)
      joined += s + ",";
    f.statuses = joined;
  }
  if (auto important = req.queryValue("isImportant")) {
    if (*important != "true" && *important != "false") {
      http::refuse(400, "isImportant 应为 true 或 false", "INVALID_FIELD");
    }
    f.isImportant = *important == "true";
  }
  // The client's quadrant pairs differ from what editors store for the two
  // "not urgent" quadrants: urgency is priority 1 against every other value.
  if (auto priority = req.queryValue("priority")) {
    // At most two digits are accepted, and an empty value is refused. Only the exact text "1"
    // makes urgent true, "2" makes it false, and without the parameter it stays unset.
    if (priority->empty() || priority->size() > 2 ||
        !std::all_of(priority->begin(), priority->end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
      http::refuse(400, "priority 应为整数", "INVALID_FIELD");
    }
    f.urgent = *priority == "1";
  }
  // An empty date counts as absent. The check matters later: searchByCompletion dereferences
  // parseDay on these two fields without testing it again.
  for (const char* name : {"dateFrom", "dateTo"}) {
    auto text = req.queryValue(name);
    if (!text || text->empty()) continue;
    if (!parseDay(*text)) http::refuse(400, std::string("日期格式不正确：") + name, "INVALID_DATE");
    (std::string_view(name) == "dateFrom" ? f.dateFrom : f.dateTo) = *text;
  }
  return f;
}

int positiveQuery(const http::Request& req, const std::string& name, int fallback, int max) {
  auto text = req.queryValue(name);
  if (!text || text->empty()) return fallback;
  int value = 0;
  for (char c : *text) {
    // The size test runs before the multiplication, so value never exceeds 10,000,009 and cannot
    // overflow an int.
    if (c < '0' || c > '9' || value > 1'000'000)
      http::refuse(400, name + " 应为正整数", "INVALID_FIELD");
    value = value * 10 + (c - '0');
  }
  if (value < 1) http::refuse(400, name + " 应为正整数", "INVALID_FIELD");
  // Too large a number is lowered to the maximum instead of refused: pageSize=500 reads as 100,
  // whereas 0 is an error.
  return std::min(value, max);
}

// Completed todos and completed series days by when they were completed,
// days taken in the asked time zone, in pages of one fixed order.
http::Response searchByCompletion(db::Connection& conn, const http::Request& req,
                                  const SearchFilter& filter) {
  TodoRepository repo(conn, req.userId);
  auto asked = req.queryValue("timeZone").value_or("");
  // An unknown or missing zone falls back to the account's own instead of failing.
  std::string zone =
      accounts::isKnownTimeZone(asked) ? asked : accounts::accountTimeZone(conn, req.userId);
  std::optional<std::int64_t> fromMs, toMs;
  if (filter.dateFrom) fromMs = startOfLocalDay(zone, *parseDay(*filter.dateFrom));
  // Uses the start of the day after dateTo, not 24 hours added to its start, so the last day is
  // covered in full even when a clock change makes it 23 or 25 hours long.
  if (filter.dateTo) toMs = startOfLocalDay(zone, *parseDay(*filter.dateTo) + 1);
  int page = positiveQuery(req, "page", 1, 1'000'000);
  int pageSize = positiveQuery(req, "pageSize", 30, kPageSizeMax);
  SearchFilter byCompletion = filter;
  // The dates now live in fromMs and toMs; left in the filter, they would be passed on a second
  // time as plain dates.
  byCompletion.dateFrom.reset();
  byCompletion.dateTo.reset();
  auto total = repo.completionCount(byCompletion, fromMs, toMs);
  // With a page of at most 1,000,000 and 100 rows each, the offset stays below 100,000,000, so the
  // later cast to int loses nothing.
  std::int64_t offset = static_cast<std::int64_t>(page - 1) * pageSize;
  // A page past the end skips the query and returns an empty list with the true total.
  auto hits = offset < total ? repo.completionPage(byCompletion, fromMs, toMs,
                                                   static_cast<int>(offset), pageSize)
                             : std::vector<CompletionHit>{};
  std::vector<std::int64_t> ids;
  for (const auto& h : hits)
    ids.push_back(h.todoId);
  auto todos = repo.byIds(ids);
  std::map<std::int64_t, const Todo*> byId;
  for (const auto& t : todos)
    byId[t.id] = &t;
  auto states = repo.occurrencesOf(seriesIds(todos));
  std::vector<TodoRow> rows;
  for (const auto& h : hits) {
    auto found = byId.find(h.todoId);
    if (found == byId.end()) continue;
    const Todo& t = *found->second;
    TodoRow row;
    if (h.day) {
      auto day = *parseDay(*h.day);
      // A series that no longer recurs has been stopped, so its day is marked historical.
      row = occurrenceRow(t, statesOf(states, t.id), day, !t.isRecurring);
      row.completionDate = *h.day;
      // The row keeps a pointer to the local zone string, which lives until the reply is written.
      row.zone = &zone;
    } else {
      row = plainRow(t);
      // The completion instant is turned into a day in the chosen zone, the same one that set the
      // bounds.
      if (t.completedAt) row.completionDate = formatDay(localDayOf(zone, *t.completedAt));
    }
    rows.push_back(std::move(row));
  }
  http::JsonWriter w;
  w.beginObject().key("todos");
  writeTodoRows(w, rows, states);
  w.field("total", total).field("page", page).field("pageSize", pageSize);
  // Counts hits, not written rows. With 65 results and 30 per page, page 2 gives 30 + 30 < 65 and
  // has more, while page 3 gives 60 + 5 and is the last.
  w.field("hasMore", offset + static_cast<std::int64_t>(hits.size()) < total);
  w.endObject();
  return http::okEnvelope(w.text());
}

http::Response search(const app::Context& ctx, const http::Request& req) {
  auto filter = searchFilter(req);
  auto conn = ctx.db.connection();
  auto field = req.queryValue("dateField").value_or("taskDate");
  // This mode does its own paging and does not look at limit.
  if (field == "completedAt") return searchByCompletion(*conn, req, filter);
  // An empty dateField counts as the default taskDate.
  if (field != "taskDate" && !field.empty()) {
    http::refuse(400, "dateField 应为 taskDate 或 completedAt", "INVALID_FIELD");
  }
  TodoRepository repo(*conn, req.userId);
  // The short form (a picker) asks for a few matches and reads a plain list.
  if (req.queryValue("limit")) {
    // The mere presence of limit selects this form; an empty value means 30 matches.
    auto todos = repo.search(filter, positiveQuery(req, "limit", 30, kPageSizeMax));
    auto states = repo.occurrencesOf(seriesIds(todos));
    // The statuses were already part of the search filter, so the rows are not filtered again.
    return rowsReply(rowsOfTodos(todos, states, std::nullopt), states);
  }
  auto todos = repo.search(filter, std::nullopt);
  auto states = repo.occurrencesOf(seriesIds(todos));
  http::JsonWriter w;
  w.beginObject().key("todos");
  writeTodoRows(w, rowsOfTodos(todos, states, std::nullopt), states);
  // The search above ran without a limit, so the size of the list is the full total.
  w.field("total", static_cast<std::int64_t>(todos.size())).endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

void registerListRoutes(app::Area& area) {
  const auto& ctx = area.context;
  auto& r = area.routes;
  r.get("/todos", {}, [&ctx](const http::Request& req) { return listTodos(ctx, req); });
  r.get("/todos/range", {}, [&ctx](const http::Request& req) { return listRange(ctx, req); });
  r.get("/todos/search", {}, [&ctx](const http::Request& req) { return search(ctx, req); });
}

}  // namespace velmoria::service::todos
