// The records area: time records of the signed-in user, their lists, and the
// summaries the record page reads. Storage is in repository.cpp; the checks
// every write shares are in writes.cpp.
#include <charconv>

#include "app/area.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "records/list_cache.h"
#include "records/query_params.h"
#include "records/record_json.h"
#include "records/repository.h"
#include "records/routes_internal.h"
#include "records/time_text.h"
#include "records/writes.h"
#include "records/zone_clock.h"

namespace velmoria::service::records {

namespace {

// Counts entries, not bytes; readBatch checks it only after the body has been parsed, so the
// maxBody set on the batch routes is the earlier limit.
constexpr std::size_t kBatchMax = 10000;
constexpr int kPageMax = 500;
constexpr int kSearchMax = 2000;

// The whole path segment has to be a positive decimal number: from_chars must succeed and stop
// exactly at the end of the text. "12a", an empty text, "0", "-3" and a value too large for 64
// bits therefore all get the same 404 as an id that is not stored.
std::int64_t recordId(const http::Request& req) {
  const auto& text = req.param("id");
  std::int64_t id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size() || id <= 0) {
    http::refuse(404, "记录不存在", "RECORD_NOT_FOUND");
  }
  return id;
}

// An absent parameter gives nullopt, which leaves that side of the range open, while a text that
// cannot be parsed is refused. The zone matters for plain dates: with isEnd set, 2026-03-08
// becomes the last millisecond of that day, which fits the inclusive upper bound of the queries.
std::optional<std::int64_t> bound(const http::Request& req, const char* name, const ZoneClock& zone,
                                  bool isEnd) {
  auto text = queryText(req, name);
  if (!text) return std::nullopt;
  auto ms = parseRangeBound(*text, zone, isEnd);
  if (!ms) http::refuse(400, std::string("参数 ") + name + " 应为日期（YYYY-MM-DD）或时间", "INVALID_QUERY");
  return ms;
}

http::Response recordReply(const StoredRecord& record, int status = 200) {
  http::JsonWriter w;
  w.beginObject().key("record");
  writeRecord(w, record);
  w.endObject();
  return http::okEnvelope(w.text(), status);
}

void writeRecordList(http::JsonWriter& w, const std::vector<StoredRecord>& records) {
  w.key("records").beginArray();
  for (const auto& r : records) writeRecord(w, r);
  w.endArray();
}

// Client text is turned into an enum here, so the column name itself is not passed on to the
// repository. The function has no return after the refusal and relies on http::refuse not
// returning.
SortColumn sortColumnNamed(const std::optional<std::string>& name) {
  if (!name || *name == "startTime") return SortColumn::StartTime;
  if (*name == "endTime") return SortColumn::EndTime;
  if (*name == "createdAt") return SortColumn::CreatedAt;
  if (*name == "updatedAt") return SortColumn::UpdatedAt;
  http::refuse(400, "参数 sort 只能是 startTime、endTime、createdAt 或 updatedAt", "INVALID_QUERY");
}

// Everything that tells one list reply from another has to be part of this key; a new ListQuery
// field left out would let two different queries share one reply. User 7 with the default query
// gives "7|-|-|s0d|100|0". The sort column takes a single character, which holds for enum values 0
// to 9.
std::string listKey(std::int64_t userId, const ListQuery& q) {
  auto bound = [](const std::optional<std::int64_t>& ms) { return ms ? std::to_string(*ms) : "-"; };
  return std::to_string(userId) + '|' + bound(q.fromMs) + '|' + bound(q.toMs) + '|' +
         (q.overlap ? 'o' : 's') + static_cast<char>('0' + static_cast<int>(q.sort)) +
         (q.descending ? 'd' : 'a') + '|' + std::to_string(q.limit) + '|' + std::to_string(q.offset);
}

http::Response listRecords(const app::Context& ctx, ListReplyCache& cache, const http::Request& req) {
  auto page = queryInteger(req, "page", 1, 1, 1'000'000);
  auto limit = queryInteger(req, "limit", 100, 1, kPageMax);
  auto conn = ctx.db.connection();
  auto zone = accountZone(*conn, req.userId);
  ListQuery query;
  query.fromMs = bound(req, "startDate", *zone, false);
  query.toMs = bound(req, "endDate", *zone, true);
  query.overlap = queryFlag(req, "overlap").value_or(false);
  query.sort = sortColumnNamed(queryText(req, "sort"));
  auto order = queryText(req, "order").value_or("desc");
  if (order != "asc" && order != "desc") http::refuse(400, "参数 order 只能是 asc 或 desc", "INVALID_QUERY");
  query.descending = order == "desc";
  query.limit = static_cast<int>(limit);
  // Page 3 with a limit of 100 skips 200 rows. The bounds on both parameters keep the largest
  // offset at 999,999 * 500 = 499,999,500.
  query.offset = (page - 1) * limit;

  RecordRepository repo(*conn);
  // Read before the records: a change landing in between moves the version
  // past the one the reply is kept under, so it is never served again.
  auto version = repo.version(req.userId);
  auto key = listKey(req.userId, query);
  // The cache holds the finished envelope text, so a hit skips both the record query and the
  // count.
  if (auto kept = cache.find(key, version)) {
    http::Response reply;
    reply.body = std::move(*kept);
    return reply;
  }
  auto w = http::JsonWriter::forEnvelope();
  // A record with Chinese text takes ~470 bytes; a longer list grows the text once or twice.
  w.reserve(static_cast<std::size_t>(std::min<std::int64_t>(limit, 200)) * 512 + 128);
  w.beginObject();
  // Each row is written out as it is read, never copied into a record first.
  w.key("records").beginArray();
  // The callback writes straight into the open "records" array, so the array must be opened before
  // this call and closed after it. The returned number of rows is needed for the total below.
  auto listed = static_cast<std::int64_t>(
      repo.visitList(req.userId, query, [&w](const RecordView& record) { writeRecord(w, record); }));
  w.endArray();
  // A first page that is not full already says how many there are.
  auto total = query.offset == 0 && listed < limit ? listed : repo.count(req.userId, query);
  // Pages are rounded up: 201 records at 100 per page give (201 + 99) / 100 = 3, and an empty list
  // gives 0. A page past the end still reports the real total, because a non-zero offset makes the
  // code above ask count().
  w.key("pagination")
      .beginObject()
      .field("page", page)
      .field("limit", limit)
      .field("total", total)
      .field("pages", (total + limit - 1) / limit)
      .endObject();
  w.endObject();
  auto reply = http::okEnvelope(std::move(w));
  cache.store(key, version, reply.body);
  return reply;
}

http::Response getRecord(const app::Context& ctx, const http::Request& req) {
  auto id = recordId(req);
  auto conn = ctx.db.connection();
  auto record = RecordRepository(*conn).find(req.userId, id);
  if (!record) http::refuse(404, "记录不存在", "RECORD_NOT_FOUND");
  return recordReply(*record);
}

// The body is read before a connection is taken, so a malformed one is refused without touching
// the database. The commit is reached only if createRecord returns.
http::Response createOne(const app::Context& ctx, const http::Request& req) {
  auto fields = readNewRecord(http::parseObject(req));
  auto conn = ctx.db.connection();
  auto zone = accountZone(*conn, req.userId);
  db::Transaction tx(*conn);
  auto saved = createRecord(*conn, req.userId, fields, *zone);
  tx.commit();
  return recordReply(saved, 201);
}

// A batch arrives as an array, or as {records: [...]}.
std::vector<RecordFields> readBatch(const http::Request& req) {
  // An empty body becomes a null value, which is neither object nor array, and so ends in the
  // INVALID_BODY refusal below instead of going through the parser.
  auto body = req.body.empty() ? http::Json() : http::parseBody(req);
  const http::Json* list = &body;
  if (body.is_object()) {
    auto it = body.find("records");
    list = it == body.end() ? nullptr : &*it;
  }
  if (!list || !list->is_array()) http::refuse(400, "请求应为记录列表", "INVALID_BODY");
  if (list->empty()) http::refuse(400, "没有要保存的记录", "EMPTY_BATCH");
  if (list->size() > kBatchMax) {
    http::refuse(400, "一次最多保存 " + std::to_string(kBatchMax) + " 条记录", "BATCH_TOO_LARGE");
  }
  std::vector<RecordFields> batch;
  batch.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    // Positions in messages count from 1, so the entry at index 0 is named as record 1.
    batch.push_back(readNewRecord((*list)[i], "第 " + std::to_string(i + 1) + " 条记录："));
  }
  return batch;
}

// Serves both the batch and the import route. The flag goes on to createRecords and also adds
// "imported" and "skipped" to the reply; all entries share one transaction.
http::Response saveBatch(const app::Context& ctx, const http::Request& req, bool isImport) {
  auto batch = readBatch(req);
  auto conn = ctx.db.connection();
  auto zone = accountZone(*conn, req.userId);
  db::Transaction tx(*conn);
  auto result = createRecords(*conn, req.userId, batch, *zone, isImport);
  tx.commit();
  http::JsonWriter w;
  w.reserve(result.saved.size() * 640 + 64);
  w.beginObject();
  writeRecordList(w, result.saved);
  w.field("count", static_cast<std::int64_t>(result.saved.size()));
  if (isImport) {
    w.field("imported", static_cast<std::int64_t>(result.saved.size())).field("skipped", result.skipped);
  }
  w.endObject();
  return http::okEnvelope(w.text(), 201);
}

// Used for both PUT and PATCH: the stored record supplies the starting fields, the body is applied
// over them, and the result is written back as a whole. The read happens inside the transaction,
// together with the write that depends on it.
http::Response changeRecord(const app::Context& ctx, const http::Request& req) {
  auto id = recordId(req);
  auto body = http::parseObject(req);
  auto conn = ctx.db.connection();
  auto zone = accountZone(*conn, req.userId);
  db::Transaction tx(*conn);
  auto stored = RecordRepository(*conn).find(req.userId, id);
  if (!stored) http::refuse(404, "记录不存在", "RECORD_NOT_FOUND");
  auto fields = fieldsOf(*stored);
  applyChanges(fields, body);
  auto saved = updateRecord(*conn, req.userId, id, fields, *zone);
  tx.commit();
  return recordReply(saved);
}

http::Response deleteRecord(const app::Context& ctx, const http::Request& req) {
  auto id = recordId(req);
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  if (!RecordRepository(*conn).remove(req.userId, id)) {
    http::refuse(404, "记录不存在", "RECORD_NOT_FOUND");
  }
  tx.commit();
  http::JsonWriter w;
  w.beginObject().field("id", id).endObject();
  return http::okEnvelope(w.text());
}

http::Response searchRecords(const app::Context& ctx, const http::Request& req) {
  SearchQuery query;
  query.limit = static_cast<int>(queryInteger(req, "limit", 500, 1, kSearchMax));
  if (queryText(req, "todoId")) query.todoId = queryInteger(req, "todoId", 0, 1, INT64_MAX);
  query.hasTodo = queryFlag(req, "hasTodo");
  // "tags" wins over "tag", which is read only when "tags" is absent. Leading '#' characters are
  // then dropped, so "##work" searches for "work".
  query.tag = queryText(req, "tags");
  if (!query.tag) query.tag = queryText(req, "tag");
  if (query.tag) {
    while (!query.tag->empty() && query.tag->front() == '#') query.tag->erase(0, 1);
    // A text made only of '#' means no tag filter, not a filter on an empty path.
    if (query.tag->empty()) query.tag.reset();
  }
  query.keyword = queryText(req, "keyword");
  auto conn = ctx.db.connection();
  auto zone = accountZone(*conn, req.userId);
  query.fromMs = bound(req, "dateFrom", *zone, false);
  query.toMs = bound(req, "dateTo", *zone, true);
  auto records = RecordRepository(*conn).search(req.userId, query);
  http::JsonWriter w;
  w.beginObject();
  writeRecordList(w, records);
  // This is the number of records returned here, which the limit bounds; it does not tell whether
  // more would match.
  w.field("total", static_cast<std::int64_t>(records.size())).endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

void registerArea(app::Area& area) {
  area.addMigrations("records", migrations());
  registerRecordsCarrier();
  const auto& ctx = area.context;
  auto& r = area.routes;
  // The handler pointer is copied into the route, but the context is held by reference, so it has
  // to outlive the registered routes.
  auto bind = [&ctx](http::Response (*handler)(const app::Context&, const http::Request&)) {
    return [&ctx, handler](const http::Request& req) { return handler(ctx, req); };
  };
  // Fixed paths first: the router takes the first route that matches.
  // Replies of a few hundred records run to ~100 KB; this keeps the last few
  // hundred lists people switch between.
  auto lists = std::make_shared<ListReplyCache>(32u << 20);
  // The lambda's copy of the shared pointer keeps the cache alive after registerArea returns, and
  // requests to this route share that one cache.
  r.get("/records", {}, [&ctx, lists](const http::Request& req) { return listRecords(ctx, *lists, req); });
  r.post("/records", {}, bind(createOne));
  r.post("/records/batch", {.maxBody = 32 << 20},
         [&ctx](const http::Request& req) { return saveBatch(ctx, req, false); });
  r.post("/records/import", {.maxBody = 32 << 20},
         [&ctx](const http::Request& req) { return saveBatch(ctx, req, true); });
  r.get("/records/search", {}, bind(searchRecords));
  registerSummaryRoutes(area);
  registerComparisonRoutes(area);
  // Registered after the fixed GET paths: placed earlier, it would take /records/search with
  // "search" as the id, and recordId would answer 404.
  r.get("/records/:id", {}, bind(getRecord));
  r.put("/records/:id", {}, bind(changeRecord));
  r.patch("/records/:id", {}, bind(changeRecord));
  r.del("/records/:id", {}, bind(deleteRecord));
}

}  // namespace velmoria::service::records
